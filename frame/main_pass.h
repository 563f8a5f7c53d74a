// The blit's pass, which stretches the render-scale target over the host viewport. The main and
// blit stages themselves are the frame pipeline's (frame/main_pass.cpp).
#pragma once

#include "ffgl/kit_uniforms.h"
#include "frame/effect_configuration.h"
#include "gl/pass_descriptor.h"

namespace orvo {

extern const char* const kBlitFragment;
const PassDescriptorRef& blitDescriptor();

// Whether the effect has off switches and every one of them is exactly 0 in `params` (the
// plugin's, in registration order): then its off-switch program draws the main pass.
bool offSwitchesAtZero(const EffectConfiguration& effect, const ffglqs::ParamList& params);

}  // namespace orvo
