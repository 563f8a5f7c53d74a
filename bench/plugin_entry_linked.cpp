/*
 * Backs the plugin-entry functions when the plugin is linked into this program: plugMain is its
 * own, there is no module path, and stage times can always be read.
 */
#include "plugin_entry.h"

#include "pipeline/stage_finish.h"

extern "C" ffgl::FFMixed plugMain(ffgl::FFUInt32 code, ffgl::FFMixed input, ffgl::FFInstanceID instance);

namespace orvo::bench {

ffgl::FF_Main_FuncPtr linkedPlugMain() { return &plugMain; }

std::string defaultModulePath() { return {}; }

// Copies the eight figures from the pipeline's last-frame array and never reports them
// unavailable.
bool lastStageMilliseconds(double milliseconds[kStageCount]) {
    const double* last = stageFinishMilliseconds();
    for (int i = 0; i < kStageCount; ++i) milliseconds[i] = last[i];
    return true;
}

}  // namespace orvo::bench
