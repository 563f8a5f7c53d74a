// Benchmark builds only: finish the GL work at every stage boundary and time it on the CPU,
// because software renderers do not time their work with GPU timer queries.
#pragma once

#include <cstdint>

namespace orvo {

#if defined(ORVO_BENCH_STAGE_FINISH)
// Called at the start of each stage (a diagnostics::PassSection) and with kPassSectionCount at
// the end of the frame.
void stageFinishMark(int stage);
// Milliseconds per stage of the last completed frame.
const double* stageFinishMilliseconds();
#endif

}  // namespace orvo
