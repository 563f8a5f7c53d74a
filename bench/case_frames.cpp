// Whole frames against the floor any effect pays, a plain copy of the input into the host
// framebuffer at the same size, measured side by side in every repeat. With --baseline, the same
// frames drawn by a second module (an earlier build) are interleaved as well.
#include "case_support.h"
#include "copy_floor.h"
#include "report.h"
#include "timed_frame.h"

#include <cstdio>
#include <memory>

namespace orvo::bench {

namespace {

// One size's timings, one entry per measured repeat in the same order. baselineMs stays empty when
// there is no baseline.
struct Samples {
    std::vector<double> copyMs, frameMs, baselineMs;
};

}  // namespace

int runFramesCase(const Options& options) {
    host::HeadlessContext context;
    BenchPlugin plugin, baseline;
    if (!openContext(context) || !openPlugin(plugin, options.plugin)) return 1;
    const bool withBaseline = !options.baseline.empty();
    if (withBaseline && !openPlugin(baseline, options.baseline)) return 1;
    CopyFloor copy;
    if (!copy.create()) return fail("cannot build the copy program");

    const std::vector<Size> sizes = sizesOr(options, {{640, 360}, {1280, 720}, {1920, 1080}});
    const int frames = 1 + options.warmup + options.repeats;
    for (const Look* look : selectedLooks(options)) {
        std::vector<OutputRig> rigs(sizes.size());
        // Without a baseline these stay null. A baseline rig is made with a single input frame
        // because it always draws from rigs[i].input, never its own.
        std::vector<std::unique_ptr<OutputRig>> before(sizes.size());
        std::vector<Samples> samples(sizes.size());
        for (size_t i = 0; i < sizes.size(); ++i) {
            if (!rigs[i].create(plugin, sizes[i], *look, frames)) return 1;
            if (withBaseline) {
                before[i] = std::make_unique<OutputRig>();
                if (!before[i]->create(baseline, sizes[i], *look, 1)) return 1;
            }
            // Frames 0 through warmup: the first frame plus the warm-up frames, all untimed. With
            // warmup 2 that is frames 0, 1 and 2.
            for (int w = 0; w <= options.warmup; ++w) {
                runTimedFrame(rigs[i].instance, rigs[i].input, rigs[i].output, w);
                // The baseline warms up on the same input pictures as the build being measured.
                if (withBaseline) runTimedFrame(before[i]->instance, rigs[i].input, before[i]->output, w);
            }
            // One untimed copy, so the copy program's first draw at this size is not counted among
            // the samples.
            copy.run(rigs[i].input.texture(), rigs[i].output);
        }
        // Repeats form the outer loop and sizes the inner one, so each repeat visits every size in
        // turn. Load that drifts over the run then spreads across all sizes instead of landing on
        // one.
        for (int r = 0; r < options.repeats; ++r) {
            // Measured frames follow the warm-up frames. With warmup 2 and repeats 7 they are
            // frames 3 to 9, the last of the 10 input frames.
            const int frame = 1 + options.warmup + r;
            for (size_t i = 0; i < sizes.size(); ++i) {
                OutputRig& rig = rigs[i];
                // The input frame is shown before the copy, so the copy and both builds' frames
                // read the same picture.
                rig.input.show(frame);
                // The copy writes into the same output framebuffer the frame then draws over, so
                // both are timed against the same target.
                samples[i].copyMs.push_back(copy.run(rig.input.texture(), rig.output));
                const FrameTiming t = runTimedFrame(rig.instance, rig.input, rig.output, frame);
                if (!t.ok) return fail("a frame failed at " + sizeText(sizes[i]));
                samples[i].frameMs.push_back(t.ms);
                if (withBaseline) {
                    // The same input frame, drawn by the earlier build.
                    const FrameTiming b = runTimedFrame(before[i]->instance, rig.input, before[i]->output, frame);
                    if (!b.ok) return fail("a baseline frame failed at " + sizeText(sizes[i]));
                    samples[i].baselineMs.push_back(b.ms);
                }
            }
        }
        for (size_t i = 0; i < sizes.size(); ++i) {
            if (before[i]) before[i]->release();
            rigs[i].release();
        }

        std::printf("\nLook **%s**: milliseconds, median (min–max) over %d frames; ratios repeat by repeat.\n",
                    look->name, options.repeats);
        std::vector<std::string> header = {"size", "copy", "frame", "frame ÷ copy"};
        if (withBaseline) {
            header.push_back("before");
            header.push_back("after ÷ before");
        }
        tableHeader(header);
        for (size_t i = 0; i < sizes.size(); ++i) {
            const Samples& s = samples[i];
            // Frame over copy, paired repeat by repeat. For example, 3.0 ms over 1.0 ms in one
            // repeat counts as 3.0 before the median is taken.
            const Spread ratio = summarise(ratios(s.frameMs, s.copyMs));
            std::vector<std::string> row = {sizeText(sizes[i]), formatMs(summarise(s.copyMs)),
                                            formatMs(summarise(s.frameMs)), formatRatio(ratio)};
            const std::string k = std::string("frames.") + look->name + "." + sizeText(sizes[i]);
            key(k + ".copy", summarise(s.copyMs).median);
            key(k + ".frame", summarise(s.frameMs).median);
            key(k + ".frame_over_copy", ratio.median);
            if (withBaseline) {
                // The current build's frame time over the baseline's frame time from the same
                // repeat; below 1 means the current build is faster.
                const Spread change = summarise(ratios(s.frameMs, s.baselineMs));
                row.push_back(formatMs(summarise(s.baselineMs)));
                row.push_back(formatRatio(change));
                key(k + ".after_over_before", change.median);
            }
            tableRow(row);
        }
    }
    // The copy program is shared by every look and size, so it is released only after the last
    // look.
    copy.release();
    return 0;
}

}  // namespace orvo::bench
