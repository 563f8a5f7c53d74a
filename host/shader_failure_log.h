// What a host does with a module's shader failures: reads them back from the module's log text
// into records (diagnostics/shader_failure.h), and puts them for the effect's author.
#pragma once

#include "diagnostics/shader_failure.h"

#include <string>
#include <vector>

namespace orvo::host {

// Every failure in text that holds log texts among other messages (what a tool collected from a
// module's host log), read back into records; none when it holds none.
std::vector<diagnostics::ShaderFailure> readShaderFailures(const std::string& text);

// For the effect's author: "chunk, line M: message", or "compiled text, line N: message" where no
// chunk is known, or the message alone where the driver named no line.
std::string authorLine(const diagnostics::ShaderError& error);
// authorLine of every error, one a line (no line break after the last).
std::string authorText(const diagnostics::ShaderFailure& failure);

}  // namespace orvo::host
