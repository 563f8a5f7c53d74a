// The common GLSL library every effect text is built on: the framework's field uniforms and
// accessors, coordinates, noise, mask and colour helpers, volume shading and the brand kit.
#pragma once

#include <string>
#include <vector>

namespace orvo::shaders {

struct LibrarySection {
    const char* name;  // names the section in compile-error reports
    const char* text;  // GLSL, ends with a newline
};

// The sections in text order; GLSL needs each function defined before its first use.
const std::vector<LibrarySection>& commonLibrarySections();

}  // namespace orvo::shaders
