// A module's compile-error message, as the effect file's author wants to read it: each error of
// the driver's log led by the chunk and line of the assembled text it points at ("effect source,
// line 12: error: ..."), in place of the compiled shader's line number.
#pragma once

#include <string>

namespace orvo::preview {

// log: what the module said, possibly with other messages before the error. Without a shader
// error it is what the module said (a header's faults), or, when it said nothing, that the file
// cannot be read.
std::string describeCompileError(const std::string& log);

}  // namespace orvo::preview
