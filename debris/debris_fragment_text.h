// The debris fragment texts as compiled: the piece count and the atlas grid they use come from
// the constants the debris targets are sized by.
#pragma once

#include "gl/pass_descriptor.h"

#include <string>
#include <vector>

namespace orvo {

// The chunks of a debris fragment text: the first chunk's version line with DEBRIS_PIECES and
// DEBRIS_ATLAS_CELLS defined after it (and #line 2, so the compiler keeps counting the text's own
// lines), then the chunks as given.
std::vector<ShaderChunk> debrisFragmentChunks(std::vector<ShaderChunk> chunks);
// The same for one text, joined.
std::string debrisFragmentText(const char* fragment);

}  // namespace orvo
