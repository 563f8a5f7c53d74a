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

// One VALUE for a parameter: a number within the reported range, or an option's label. False with
// *error (naming the parameter and what it allows) when it is neither.
bool parseParameterValue(const host::ParameterInfo& parameter, const std::string& text, float* value, std::string* error);

// The text a value is shown as: an option's label, else the number.
std::string parameterValueText(const host::ParameterInfo& parameter, float value);

// Resolves each NAME (name or display name) and VALUE (a number within the reported range, or
// an option's label). Throws ToolError (bad input) naming the parameter and what it allows.
std::vector<ParameterValue> resolveSettings(const host::PluginInfo& info,
                                            const std::vector<std::pair<std::string, std::string>>& settings);

// The parameter table as the plugin reports it, with each current value read back from the
// instance (after any --set).
std::string describeParameters(const host::PluginInfo& info, const host::PluginInstance& instance);

}  // namespace orvo::render
