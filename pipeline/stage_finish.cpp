/*
 * In benchmark builds, times each stage of a frame as the time between successive marks. The
 * per-stage milliseconds are published when the end-of-frame mark arrives; a stage not marked in a
 * frame stays 0.
 */
#include "pipeline/stage_finish.h"

#if defined(ORVO_BENCH_STAGE_FINISH)

#include "diagnostics/pass_timer.h"
#include "platform/platform.h"

#include <GL/glew.h>

namespace orvo {

namespace {
int g_open = -1;
double g_openedAt = 0.0;
using diagnostics::kPassSectionCount;

double g_current[kPassSectionCount] = {};
double g_last[kPassSectionCount] = {};
}  // namespace

void stageFinishMark(int stage) {
    // Waits for all queued GL work, so the closing stage's time includes its GPU work.
    glFinish();
    const double now = platform::monotonicSeconds();
    if (stage == 0) {
        for (double& v : g_current) v = 0.0;
    }
    if (g_open >= 0 && g_open < kPassSectionCount) g_current[g_open] = (now - g_openedAt) * 1000.0;
    if (stage >= kPassSectionCount) {
        for (int i = 0; i < kPassSectionCount; ++i) g_last[i] = g_current[i];
        g_open = -1;
        return;
    }
    g_open = stage;
    g_openedAt = now;
}

const double* stageFinishMilliseconds() { return g_last; }

}  // namespace orvo

#endif
