// "Auto" render scale above 3840x2160: by stage, against 3840x2160 in the same round.
#include "case_support.h"
#include "report.h"
#include "timed_frame.h"

#include <cstdio>

namespace orvo::bench {

// Every size keeps its own rig for the whole run, with one distinct input frame each, and is
// warmed up before any timing. Each repeat then times every size once in turn, so drift in the
// machine falls on all sizes alike. The first size is the reference for the ratio columns.
int runScaleCase(const Options& options) {
    host::HeadlessContext context;
    BenchPlugin plugin;
    if (!openContext(context) || !openPlugin(plugin, options.plugin)) return 1;
    if (!stageTimesReadable("scale")) return 1;

    const std::vector<Size> sizes = sizesOr(options, {{3840, 2160}, {3840, 2560}, {7680, 4320}});
    // Input frame indices 0 through warmup go to the warm-up, and the timed ones continue from
    // there: frames - repeats + r equals 1 + warmup + r.
    const int frames = 1 + options.warmup + options.repeats;
    std::vector<OutputRig> rigs(sizes.size());
    std::vector<std::vector<double>> frameMs(sizes.size()), mainBlitMs(sizes.size());
    std::vector<std::vector<FrameTiming>> timings(sizes.size());
    // One distinct input frame per size: a 7680x4320 picture is 132 MB.
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (!rigs[i].create(plugin, sizes[i], defaultLook(), 1)) return 1;
        for (int w = 0; w <= options.warmup; ++w) runTimedFrame(rigs[i].instance, rigs[i].input, rigs[i].output, w);
    }
    for (int r = 0; r < options.repeats; ++r) {
        for (size_t i = 0; i < sizes.size(); ++i) {
            const FrameTiming t = runTimedFrame(rigs[i].instance, rigs[i].input, rigs[i].output, frames - options.repeats + r);
            if (!t.ok) return fail("a frame failed at " + sizeText(sizes[i]));
            timings[i].push_back(t);
            frameMs[i].push_back(t.ms);
            // Stages 5 and 6 are the columns headed main and blit below; their sum is what gets
            // compared across sizes.
            mainBlitMs[i].push_back(t.stageMs[5] + t.stageMs[6]);
        }
    }
    for (OutputRig& rig : rigs) rig.release();

    std::printf("\nLook **default**, \"Render_Scale\" Auto: milliseconds (%d frame%s per size after %d warm-up).\n",
                options.repeats, options.repeats == 1 ? "" : "s", 1 + options.warmup);
    tableHeader({"size", "pixels ×", "stab", "fields", "main", "blit", "frame", "main+blit ×", "frame ×"});
    // Pixel ratio against the first size: with the defaults, 7680x4320 over 3840x2160 is 4.00, and
    // 3840x2560 over it is 1.19.
    const double basePixels = double(sizes.front().width) * sizes.front().height;
    for (size_t i = 0; i < sizes.size(); ++i) {
        // Collects stage k of size i over the repeats, so each column summarises one stage at one
        // size.
        auto stage = [&](int k) {
            std::vector<double> v;
            for (const FrameTiming& t : timings[i]) v.push_back(t.stageMs[k]);
            return summarise(v);
        };
        const Spread mb = summarise(ratios(mainBlitMs[i], mainBlitMs[0]));
        const Spread fr = summarise(ratios(frameMs[i], frameMs[0]));
        tableRow({sizeText(sizes[i]), formatNumber(double(sizes[i].width) * sizes[i].height / basePixels, 2),
                  formatMs(stage(0)), formatMs(stage(1)), formatMs(stage(5)), formatMs(stage(6)),
                  formatMs(summarise(frameMs[i])), formatRatio(mb), formatRatio(fr)});
        key("scale." + sizeText(sizes[i]) + ".main_blit_ratio", mb.median);
        key("scale." + sizeText(sizes[i]) + ".frame_ratio", fr.median);
        key("scale." + sizeText(sizes[i]) + ".frame", summarise(frameMs[i]).median);
    }
    return 0;
}

}  // namespace orvo::bench
