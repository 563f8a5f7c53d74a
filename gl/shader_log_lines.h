// Reading the line numbers out of a driver's shader compile log, so that a compile error can
// name the chunk of the assembled text it came from.
#pragma once

#include <string>
#include <vector>

namespace orvo {

// The source line of every log line that names one, in log order. Drivers write it as
// "0:123(4): error" (Mesa), "0(123) : error" (NVIDIA), "ERROR: 0:123: ..." (AMD, Apple,
// Intel on Windows, the reference compiler) or "WARNING: 0:123: ...".
std::vector<int> loggedSourceLines(const std::string& log);

}  // namespace orvo
