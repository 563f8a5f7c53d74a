// The main and blit stages are FXBase's own members; this is the blit's pass, which stretches
// the render-scale target over the host viewport.
#pragma once

#include "gl/pass_descriptor.h"

namespace orvo {

extern const char* const kBlitFragment;
const PassDescriptorRef& blitDescriptor();

}  // namespace orvo
