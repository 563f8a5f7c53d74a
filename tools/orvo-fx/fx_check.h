// Checking an effect file as a host will run it: packed into a scratch copy of the Linux template,
// loaded through plugMain on a headless OpenGL 4.1 context, its parameters read, and two frames
// drawn. Compile errors come back with the line of the author's file.
#pragma once

#include "diagnostics/shader_failure.h"
#include "effect_file/effect_definition.h"
#include "host/plugin_host.h"

#include <string>
#include <vector>

namespace orvo::fx {

struct CheckResult {
    bool ok = false;
    host::PluginInfo info;  // what a host reads, when the module initialised
    std::string errors;     // compile errors as "FILE:LINE: error: ...", or why the check failed
};

CheckResult checkEffect(const effect_file::EffectDefinition& effect, const std::string& linuxTemplate);

// The parameters as a host lists them, one per line.
std::string describeParameters(const host::PluginInfo& info);

// The errors of the failures, one a line, those of the effect's own text as "FILE:N: message".
std::string compileErrorsInFile(const std::vector<diagnostics::ShaderFailure>& failures, const std::string& fileName);

}  // namespace orvo::fx
