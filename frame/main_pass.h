// The blit's pass, which stretches the render-scale target over the host viewport. The main and
// blit stages themselves are the frame pipeline's (frame/main_pass.cpp).
#pragma once

#include "gl/pass_descriptor.h"

namespace orvo {

extern const char* const kBlitFragment;
const PassDescriptorRef& blitDescriptor();

}  // namespace orvo
