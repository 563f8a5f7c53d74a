#include "compile_error.h"

#include "host/shader_failure_log.h"

namespace orvo::preview {

std::string describeCompileError(const std::string& log) {
    const std::vector<diagnostics::ShaderFailure> failures = host::readShaderFailures(log);
    if (failures.empty()) {
        // Not a compile error: what the module said (a fault of the header, with its place), if anything.
        const size_t first = log.find_first_not_of(" \n"), last = log.find_last_not_of(" \n");
        return first == std::string::npos ? "the effect file cannot be read, or the module refused it"
                                          : log.substr(first, last - first + 1);
    }
    std::string text;
    for (const diagnostics::ShaderFailure& failure : failures) text += (text.empty() ? "" : "\n") + host::authorText(failure);
    return text;
}

}  // namespace orvo::preview
