// How far a piece reaches on screen, in GLSL. The view pass (debris_view.h) works it out once a
// frame, so that the tile binning and the render pass decide alike which pixels a piece can
// touch.
#pragma once

namespace orvo {

// Side of a screen tile in output pixels.
constexpr int kDebrisTileSize = 16;
// The same as the GLSL constant TILE.
extern const char* const kDebrisTileSide;

// The projection and reach of a piece (with TILE). Needs the uniforms aspect, mStretch, mExpand,
// mFlutA and lastDt declared before it.
extern const char* const kDebrisPieceReach;

}  // namespace orvo
