// The GPU cost section of docs/performance.md, in Markdown: every program's figures per chip,
// then the per-frame estimate for the benchmark's looks on the named GPUs.
#pragma once

#include "cost_survey.h"

#include <cstdio>
#include <string>

namespace orvo::gpucost {

// The survey must hold every family of compiledFamilies(). False with a message when a frame's
// passes cannot be worked out or name a program the survey lacks.
bool writeCostReport(const CostSurvey& survey, std::FILE* out, std::string* error);

// Waves of the stage's own size that one SIMD holds at once.
double wavesPerSimd(const StageStatistics& stage, bool rdna);

}  // namespace orvo::gpucost
