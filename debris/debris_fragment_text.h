// The debris fragment texts as compiled: the piece count and the atlas grid they use come from
// the constants the debris targets are sized by.
#pragma once

#include <string>

namespace orvo {

// `fragment` with DEBRIS_PIECES and DEBRIS_ATLAS_CELLS defined after its version line.
std::string debrisFragmentText(const char* fragment);

}  // namespace orvo
