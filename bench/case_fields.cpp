// The "fields" stage of two builds side by side: the module under measurement and a baseline
// (an earlier build), both built by bench/stage-module so each hands over its per-stage times.
// Each repeat draws the same input frame with both at every size, so the after ÷ before ratios
// are taken frame by frame and hold on a busy machine.
#include "case_support.h"
#include "report.h"
#include "timed_frame.h"

#include <cstdio>
#include <memory>

namespace orvo::bench {

namespace {

constexpr int kFieldsStage = 1;

struct FieldSamples {
    std::vector<double> afterMs, beforeMs, afterFrameMs, beforeFrameMs;
};

// The fields stage of the frame just drawn; false after printing why.
bool fieldsMs(const BenchPlugin& plugin, const char* which, double* ms) {
    double stages[kStageCount];
    if (!plugin.lastStageMilliseconds(stages)) {
        fail(std::string("the ") + which + " module hands over no stage times: build it with bench/stage-module");
        return false;
    }
    *ms = stages[kFieldsStage];
    return true;
}

}  // namespace

int runFieldsCase(const Options& options) {
    if (options.plugin.empty() || options.baseline.empty())
        return fail("the fields case needs --plugin and --baseline, both built by bench/stage-module");
    host::HeadlessContext context;
    BenchPlugin after, before;
    if (!openContext(context) || !openPlugin(after, options.plugin) || !openPlugin(before, options.baseline)) return 1;

    const std::vector<Size> sizes = sizesOr(options, {{640, 360}, {1280, 720}, {1920, 1080}});
    const int frames = 1 + options.warmup + options.repeats;
    for (const Look* look : selectedLooks(options)) {
        std::vector<OutputRig> rigs(sizes.size());
        std::vector<std::unique_ptr<OutputRig>> baseline(sizes.size());
        std::vector<FieldSamples> samples(sizes.size());
        for (size_t i = 0; i < sizes.size(); ++i) {
            baseline[i] = std::make_unique<OutputRig>();
            if (!rigs[i].create(after, sizes[i], *look, frames) || !baseline[i]->create(before, sizes[i], *look, 1))
                return 1;
            for (int w = 0; w <= options.warmup; ++w) {
                runTimedFrame(rigs[i].instance, rigs[i].input, rigs[i].output, w);
                runTimedFrame(baseline[i]->instance, rigs[i].input, baseline[i]->output, w);
            }
        }
        for (int r = 0; r < options.repeats; ++r) {
            const int frame = 1 + options.warmup + r;
            for (size_t i = 0; i < sizes.size(); ++i) {
                FieldSamples& s = samples[i];
                double ms = 0.0;
                // Which build goes first alternates, so neither always meets the caches warm.
                for (int k = 0; k < 2; ++k) {
                    const bool drawAfter = (k == 0) == (r % 2 == 0);
                    OutputRig& rig = drawAfter ? rigs[i] : *baseline[i];
                    const FrameTiming t = runTimedFrame(rig.instance, rigs[i].input, rig.output, frame);
                    if (!t.ok) return fail("a frame failed at " + sizeText(sizes[i]));
                    if (!fieldsMs(drawAfter ? after : before, drawAfter ? "measured" : "baseline", &ms)) return 1;
                    (drawAfter ? s.afterMs : s.beforeMs).push_back(ms);
                    (drawAfter ? s.afterFrameMs : s.beforeFrameMs).push_back(t.ms);
                }
            }
        }
        for (size_t i = 0; i < sizes.size(); ++i) {
            baseline[i]->release();
            rigs[i].release();
        }

        std::printf("\nLook **%s**: \"fields\" stage and whole frame, milliseconds, median (min–max) over %d "
                    "frames; ratios repeat by repeat.\n",
                    look->name, options.repeats);
        tableHeader({"size", "fields before", "fields after", "fields after ÷ before", "frame before", "frame after",
                     "frame after ÷ before"});
        for (size_t i = 0; i < sizes.size(); ++i) {
            const FieldSamples& s = samples[i];
            const Spread fieldRatio = summarise(ratios(s.afterMs, s.beforeMs));
            const Spread frameRatio = summarise(ratios(s.afterFrameMs, s.beforeFrameMs));
            tableRow({sizeText(sizes[i]), formatMs(summarise(s.beforeMs)), formatMs(summarise(s.afterMs)),
                      formatRatio(fieldRatio), formatMs(summarise(s.beforeFrameMs)),
                      formatMs(summarise(s.afterFrameMs)), formatRatio(frameRatio)});
            const std::string name = std::string("fields.") + look->name + "." + sizeText(sizes[i]);
            key(name + ".before", summarise(s.beforeMs).median);
            key(name + ".after", summarise(s.afterMs).median);
            key(name + ".ratio", fieldRatio.median);
            key(name + ".frame_ratio", frameRatio.median);
        }
    }
    return 0;
}

}  // namespace orvo::bench
