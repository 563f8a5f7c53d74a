/*
 * Puts the debris constants right after a fragment text's version line: the first chunk's text up
 * to and including its first newline moves into a new leading chunk, followed by the DEBRIS_PIECES
 * and DEBRIS_ATLAS_CELLS defines; debrisFragmentText does this for one text and joins the pieces.
 */
#include "debris/debris_fragment_text.h"

#include "debris/debris_targets.h"

namespace orvo {

std::vector<ShaderChunk> debrisFragmentChunks(std::vector<ShaderChunk> chunks) {
    if (chunks.empty()) return chunks;
    const size_t afterVersion = chunks.front().text.find('\n') + 1;
    ShaderChunk constants{"version line and debris constants", chunks.front().text.substr(0, afterVersion)};
    constants.text += "#define DEBRIS_PIECES " + std::to_string(kDebrisPieces) + "\n#define DEBRIS_ATLAS_CELLS vec2(" +
                      std::to_string(kAtlasWidth / kAtlasCell) + ".0, " + std::to_string(kAtlasHeight / kAtlasCell) +
                      ".0)\n#line 2\n";
    // Erasing the moved line from the old first chunk keeps the version line from appearing twice.
    chunks.front().text.erase(0, afterVersion);
    chunks.insert(chunks.begin(), std::move(constants));
    return chunks;
}

std::string debrisFragmentText(const char* fragment) {
    std::string text;
    for (const ShaderChunk& c : debrisFragmentChunks({{"fragment", fragment}})) text += c.text;
    return text;
}

}  // namespace orvo
