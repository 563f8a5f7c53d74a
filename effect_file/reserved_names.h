// Names an effect file's inputs cannot take: GLSL's keywords and built-in functions, and every
// uniform, function, global and macro the framework already puts into an effect's program (the
// kit's standard uniforms, the framework's parameters and declarations, the common and safe-math
// libraries). Read from the texts themselves, so a name added to a library is reserved with it.
#pragma once

#include <string>
#include <unordered_set>

namespace orvo::effect_file {

// What a name is reserved as, for the message; nullptr when it is free.
const char* reservedAs(const std::string& name);

const std::unordered_set<std::string>& libraryNames();

}  // namespace orvo::effect_file
