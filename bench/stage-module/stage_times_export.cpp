// The per-stage times of the last frame, for a benchmark host that loads this module: eight
// milliseconds in the order of the pass-timing line.
#include "pipeline/stage_finish.h"

extern "C" __attribute__((visibility("default"))) void orvoBenchLastStageMilliseconds(double milliseconds[8]) {
    const double* last = orvo::stageFinishMilliseconds();
    for (int i = 0; i < 8; ++i) milliseconds[i] = last[i];
}
