// The common library's sections joined, unrewritten: what an effect text holds of it before the
// safe-math rewrite.
#pragma once

#include "shaders/common_library.h"

#include <string>

namespace orvo::test {

inline std::string commonLibraryText() {
    std::string text;
    for (const shaders::LibrarySection& section : shaders::commonLibrarySections()) text += section.text;
    return text;
}

}  // namespace orvo::test
