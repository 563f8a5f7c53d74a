// What debris adds to a frame: a "Viscous" debris frame against the default frame at each size,
// both drawn in every repeat from the same input frame, so the ratio holds on a busy machine.
// With --baseline, an earlier build's pair of frames is interleaved too ("before").
#include "case_support.h"
#include "report.h"
#include "timed_frame.h"

#include <cstdio>
#include <string>
#include <vector>

namespace orvo::bench {

namespace {

// One build's two instances at one size, each with its own host framebuffer.
struct LookPair {
    Size size;
    host::HostFramebuffer plainOutput, debrisOutput;
    host::PluginInstance plain, debris;
    std::vector<double> plainMs, debrisMs;

    bool create(BenchPlugin& plugin, Size s) {
        size = s;
        std::string error;
        if (!plainOutput.create(s.width, s.height) || !debrisOutput.create(s.width, s.height)) {
            fail("cannot create the host framebuffers at " + sizeText(s));
            return false;
        }
        if (!plugin.instantiate(plain, s.width, s.height, defaultLook().settings, &error) ||
            !plugin.instantiate(debris, s.width, s.height, debrisLook().settings, &error)) {
            fail(error);
            return false;
        }
        return true;
    }
    // Both looks on input frame i; false after printing why.
    bool draw(DemoInput& input, int frame, bool keep) {
        const FrameTiming a = runTimedFrame(plain, input, plainOutput, frame);
        const FrameTiming b = runTimedFrame(debris, input, debrisOutput, frame);
        if (!a.ok || !b.ok) {
            fail("a frame failed at " + sizeText(size));
            return false;
        }
        if (keep) plainMs.push_back(a.ms), debrisMs.push_back(b.ms);
        return true;
    }
    void release() {
        debris.deinstantiate();
        plain.deinstantiate();
        debrisOutput.release();
        plainOutput.release();
    }
};

}  // namespace

int runDebrisCostCase(const Options& options) {
    host::HeadlessContext context;
    BenchPlugin plugin, baseline;
    if (!openContext(context) || !openPlugin(plugin, options.plugin)) return 1;
    const bool withBaseline = !options.baseline.empty();
    if (withBaseline && !openPlugin(baseline, options.baseline)) return 1;

    const std::vector<Size> sizes = sizesOr(options, {{640, 360}, {1280, 720}, {1920, 1080}});
    const int frames = 1 + options.warmup + options.repeats;
    std::vector<DemoInput> inputs(sizes.size());
    std::vector<LookPair> after(sizes.size()), before(withBaseline ? sizes.size() : 0);
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (!inputs[i].create(sizes[i].width, sizes[i].height, frames)) return fail("cannot make the input frames");
        if (!after[i].create(plugin, sizes[i])) return 1;
        if (withBaseline && !before[i].create(baseline, sizes[i])) return 1;
    }
    // Warm-up, then the repeats: every instance draws the same input frame in turn.
    for (int frame = 0; frame < frames; ++frame) {
        const bool keep = frame > options.warmup;
        for (size_t i = 0; i < sizes.size(); ++i) {
            if (!after[i].draw(inputs[i], frame, keep)) return 1;
            if (withBaseline && !before[i].draw(inputs[i], frame, keep)) return 1;
        }
    }

    std::printf("\nMilliseconds, median (min–max) over %d frames after %d warm-up frames; ratios repeat by repeat.\n\n",
                options.repeats, options.warmup);
    std::vector<std::string> header = {"size", "default", "debris", "debris ÷ default"};
    if (withBaseline) {
        header.insert(header.end(), {"before: default", "before: debris", "before: debris ÷ default"});
    }
    tableHeader(header);
    for (size_t i = 0; i < sizes.size(); ++i) {
        const std::string k = "debris_cost." + sizeText(sizes[i]);
        const Spread ratio = summarise(ratios(after[i].debrisMs, after[i].plainMs));
        std::vector<std::string> row = {sizeText(sizes[i]), formatMs(summarise(after[i].plainMs)),
                                        formatMs(summarise(after[i].debrisMs)), formatRatio(ratio)};
        key(k + ".debris_over_default", ratio.median);
        if (withBaseline) {
            const Spread old = summarise(ratios(before[i].debrisMs, before[i].plainMs));
            row.insert(row.end(), {formatMs(summarise(before[i].plainMs)), formatMs(summarise(before[i].debrisMs)),
                                   formatRatio(old)});
            key(k + ".before.debris_over_default", old.median);
        }
        tableRow(row);
    }
    for (LookPair& p : before) p.release();
    for (LookPair& p : after) p.release();
    for (DemoInput& input : inputs) input.release();
    return 0;
}

}  // namespace orvo::bench
