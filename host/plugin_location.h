// Where a tool finds the plugin module when the command line names none.
#pragma once

#include <string>
#include <vector>

namespace orvo::host {

// The places looked at, in order: beside the running executable (a module copied next to the
// tool), then the installed layout, <prefix>/lib/orvo-gold/ for a tool in <prefix>/bin/, then
// builtModule, the module built with the tool in the build tree.
std::vector<std::string> pluginModuleCandidates(const std::string& builtModule);

// The first candidate that exists; builtModule when none does, so the load error names it.
std::string defaultPluginModule(const std::string& builtModule);

}  // namespace orvo::host
