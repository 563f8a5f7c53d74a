/*
 * Serves a program that loads the plugin as a module, so there is no linked entry and there are no
 * stage times.
 */
#include "plugin_entry.h"

namespace orvo::bench {

ffgl::FF_Main_FuncPtr linkedPlugMain() { return nullptr; }

std::string defaultModulePath() { return ORVO_DEFAULT_PLUGIN; }

bool lastStageMilliseconds(double[kStageCount]) { return false; }

}  // namespace orvo::bench
