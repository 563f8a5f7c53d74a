// GLSL's own words: its keywords (and the words it reserves) and its built-in functions, which
// no name a header declares may take.
#pragma once

#include <string_view>

namespace orvo::effect_header {

// "a GLSL keyword" or "a GLSL built-in function"; nullptr for any other name.
const char* glslReservedAs(std::string_view name);
bool isGlslBuiltInFunction(std::string_view name);

}  // namespace orvo::effect_header
