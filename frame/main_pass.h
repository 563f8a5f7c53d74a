// The main and blit stages are FXBase's own members; this is the blit's text, which stretches
// the render-scale target over the host viewport.
#pragma once

namespace orvo {

extern const char* const kBlitFragment;

}  // namespace orvo
