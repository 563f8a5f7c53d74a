#include "debris/debris_fragment_text.h"

#include "debris/debris_targets.h"

namespace orvo {

std::string debrisFragmentText(const char* fragment) {
    std::string text = fragment;
    const size_t afterVersion = text.find('\n') + 1;
    // #line keeps compile errors at the text's own line numbers.
    text.insert(afterVersion, "#define DEBRIS_PIECES " + std::to_string(kDebrisPieces) +
                                  "\n#define DEBRIS_ATLAS_CELLS vec2(" + std::to_string(kAtlasWidth / kAtlasCell) +
                                  ".0, " + std::to_string(kAtlasHeight / kAtlasCell) + ".0)\n#line 2\n");
    return text;
}

}  // namespace orvo
