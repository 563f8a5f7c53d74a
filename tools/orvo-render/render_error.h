// How orvo-render fails: every failure is one line for the user and an exit code.
#pragma once

#include <stdexcept>
#include <string>

namespace orvo::render {

enum ExitCode : int {
    kExitOk = 0,
    kExitRenderFailure = 1,  // the plugin, GL or the encoder failed
    kExitBadInput = 2,       // bad usage, a bad parameter, a missing or unreadable input
};

class ToolError : public std::runtime_error {
public:
    ToolError(ExitCode code, const std::string& message) : std::runtime_error(message), code_(code) {}
    ExitCode code() const { return code_; }

private:
    ExitCode code_;
};

[[noreturn]] inline void badInput(const std::string& message) { throw ToolError(kExitBadInput, message); }
[[noreturn]] inline void renderFailure(const std::string& message) { throw ToolError(kExitRenderFailure, message); }

}  // namespace orvo::render
