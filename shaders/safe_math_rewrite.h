// Host-side text rewrite that turns every call of a risky GLSL built-in (smoothstep, normalize,
// sqrt, pow, atan, log2, log) into a call of its guarded fx counterpart.
#pragma once

#include <string>

namespace orvo::shaders {

// Pure and idempotent: a text that already calls only the guarded names comes back unchanged.
std::string rewriteSafeMath(std::string text);

}  // namespace orvo::shaders
