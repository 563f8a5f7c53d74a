// How far a piece reaches on screen, in GLSL. The view pass (debris_view.h) works it out once a
// frame, so that the tile binning and the render pass decide alike which pixels a piece can
// touch.
#pragma once

namespace orvo {

// The projection and reach of a piece. Needs the uniforms aspect, mStretch, mExpand, mFlutA and
// lastDt declared before it.
extern const char* const kDebrisPieceReach;

}  // namespace orvo
