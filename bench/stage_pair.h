// Two builds' per-stage times side by side: the module under measurement and a baseline (an
// earlier build), both built by bench/stage-module so each hands over its per-stage times. Each
// repeat draws the same input frame with both at every size, the build that goes first
// alternating, so after ÷ before ratios are taken frame by frame and hold on a busy machine.
#pragma once

#include "bench_options.h"
#include "bench_plugin.h"
#include "plugin_entry.h"

#include <array>
#include <initializer_list>
#include <vector>

namespace orvo::bench {

// One drawn frame of one build: its stages and the whole frame, milliseconds.
struct StageSample {
    std::array<double, kStageCount> stageMs{};
    double frameMs = 0.0;
};

// Stages of kStageNames the cases compare.
constexpr int kFieldsStage = 1;
constexpr int kMainStage = 5;
// Per sample, the sum of those stages' times.
std::vector<double> stagesOf(const std::vector<StageSample>& samples, std::initializer_list<int> stages);

// Per size, in the order of `sizes`: the after and before samples, one per repeat each.
struct StagePairSamples {
    std::vector<StageSample> after, before;
};

// Opens --plugin and --baseline and draws `look` with both at every size; false after printing
// why (a module that hands over no stage times was not built by bench/stage-module).
bool measureStagePairs(const Options& options, const Look& look, const std::vector<Size>& sizes,
                       std::vector<StagePairSamples>* samples);

}  // namespace orvo::bench
