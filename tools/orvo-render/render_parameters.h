// --set NAME=VALUE against the parameters the plugin reports, and --list-params.
#pragma once

#include "host/plugin_host.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orvo::render {

struct ParameterValue {
    std::uint32_t index = 0;
    float value = 0;
};

// Resolves each NAME (name or display name) and VALUE (a number within the reported range, or
// an option's label). Throws ToolError (bad input) naming the parameter and what it allows.
std::vector<ParameterValue> resolveSettings(const host::PluginInfo& info,
                                            const std::vector<std::pair<std::string, std::string>>& settings);

// The parameter table as the plugin reports it, with each current value read back from the
// instance (after any --set).
std::string describeParameters(const host::PluginInfo& info, const host::PluginInstance& instance);

}  // namespace orvo::render
