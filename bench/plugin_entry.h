// Where a benchmark program's plugMain comes from. orvo-bench loads the built module with dlopen,
// as a host does; orvo-bench-stages has the plugin linked in, built to finish the GL work at
// every stage mark, so it can also read the last frame's per-stage times. Both drive the plugin
// only through plugMain.
#pragma once

#include "ffgl/ffgl_abi.h"

#include <string>

namespace orvo::bench {

constexpr int kStageCount = 8;
extern const char* const kStageNames[kStageCount];

// The plugin linked into this program, or null when the program loads a module.
ffgl::FF_Main_FuncPtr linkedPlugMain();
// The module built next to this program ("" when the plugin is linked in).
std::string defaultModulePath();
// Milliseconds of each stage of the last frame; false when this program cannot see them.
bool lastStageMilliseconds(double milliseconds[kStageCount]);

}  // namespace orvo::bench
