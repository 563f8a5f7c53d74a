// GLSL guarded replacements of the built-ins that are undefined outside their domain. Assembly
// puts this text, never rewritten, in front of every effect text it has rewritten.
#pragma once

namespace orvo::shaders {

extern const char* const kSafeMathLibrary;

}  // namespace orvo::shaders
