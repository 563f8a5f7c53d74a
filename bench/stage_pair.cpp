/*
 * Measures two stage-reporting plugin modules against each other. Both are opened in one headless
 * context and each gets an output rig per size. Every repeat draws the same input frame with both,
 * and stores each build's per-stage and whole-frame milliseconds. stagesOf then sums chosen stage
 * columns per sample for the cases to compare.
 */
#include "stage_pair.h"

#include "case_support.h"
#include "timed_frame.h"

#include <memory>
#include <string>

namespace orvo::bench {

bool measureStagePairs(const Options& options, const Look& look, const std::vector<Size>& sizes,
                       std::vector<StagePairSamples>* samples) {
    if (options.plugin.empty() || options.baseline.empty()) {
        fail("this case needs --plugin and --baseline, both built by bench/stage-module");
        return false;
    }
    host::HeadlessContext context;
    BenchPlugin after, before;
    if (!openContext(context) || !openPlugin(after, options.plugin) || !openPlugin(before, options.baseline)) return false;

    // Frames 0..warmup warm up and each repeat then has its own frame, so warmup 2 and repeats 5
    // give 8 frames; the measured rigs are created for that count and the baseline's for 1.
    const int frames = 1 + options.warmup + options.repeats;
    std::vector<OutputRig> rigs(sizes.size());
    std::vector<std::unique_ptr<OutputRig>> baseline(sizes.size());
    samples->assign(sizes.size(), {});
    for (size_t i = 0; i < sizes.size(); ++i) {
        baseline[i] = std::make_unique<OutputRig>();
        if (!rigs[i].create(after, sizes[i], look, frames) || !baseline[i]->create(before, sizes[i], look, 1))
            return false;
        // The bound is inclusive, so frame 0 is drawn by both builds even when warmup is 0.
        for (int w = 0; w <= options.warmup; ++w) {
            runTimedFrame(rigs[i].instance, rigs[i].input, rigs[i].output, w);
            // The baseline draws from the measured rig's input, so both builds see the very same
            // texture each frame.
            runTimedFrame(baseline[i]->instance, rigs[i].input, baseline[i]->output, w);
        }
    }
    for (int r = 0; r < options.repeats; ++r) {
        const int frame = 1 + options.warmup + r;
        for (size_t i = 0; i < sizes.size(); ++i) {
            // Which build goes first alternates, so neither always meets the caches warm.
            for (int k = 0; k < 2; ++k) {
                // Even repeats draw the measured build first and odd ones the baseline: r=0 draws
                // after then before, r=1 draws before then after.
                const bool drawAfter = (k == 0) == (r % 2 == 0);
                OutputRig& rig = drawAfter ? rigs[i] : *baseline[i];
                const FrameTiming t = runTimedFrame(rig.instance, rigs[i].input, rig.output, frame);
                if (!t.ok) {
                    fail("a frame failed at " + sizeText(sizes[i]));
                    return false;
                }
                StageSample s;
                // Stage times are read through the plugin that has just drawn, so each sample
                // carries that build's own figures.
                if (!(drawAfter ? after : before).lastStageMilliseconds(s.stageMs.data())) {
                    fail(std::string("the ") + (drawAfter ? "measured" : "baseline") +
                         " module hands over no stage times: build it with bench/stage-module");
                    return false;
                }
                s.frameMs = t.ms;
                ((*samples)[i].*(drawAfter ? &StagePairSamples::after : &StagePairSamples::before)).push_back(s);
            }
        }
    }
    for (size_t i = 0; i < sizes.size(); ++i) {
        baseline[i]->release();
        rigs[i].release();
    }
    return true;
}

std::vector<double> stagesOf(const std::vector<StageSample>& samples, std::initializer_list<int> stages) {
    std::vector<double> ms;
    for (const StageSample& s : samples) {
        double sum = 0.0;
        // Adds the listed stages of one sample; {kFieldsStage, kMainStage} gives fields plus main.
        for (int stage : stages) sum += s.stageMs[stage];
        ms.push_back(sum);
    }
    return ms;
}

}  // namespace orvo::bench
