// The flow drift once a frame: flowDriftAt(toP(uv), phase) of the common library at every texel
// of a grid of the field's size, in two float channels, which the effect reads bilinearly as
// driftField (flowDrift(uv)) instead of working out eight simplex noises per pixel.
#pragma once

#include "gl/target_sizing.h"
#include "pipeline/frame_context.h"
#include "pipeline/one_program_pass.h"

namespace orvo {

// The drift moves the picture by at most 0.005 uv; a half float holds it to 4e-6 uv.
constexpr GLenum kFlowDriftFormat = GL_RG16F;

extern const char* const kFlowDriftMain;
const PassDescriptorRef& flowDriftDescriptor();

// The grid: the field's size, whatever the output's. The drift's finest octave spans about 11 of
// its texels; read bilinearly it lies within 1.4e-4 uv of the formula (tests/gl/flow_drift_test.cpp).
// An eighth of the output held the picture worse at 1920 x 1080, half of it better for four times
// the pass (docs/performance.md, section 8).
Size flowDriftSize(const FrameContext& ctx);

class FlowDrift : public OneProgramPass {
public:
    FlowDrift();
    ~FlowDrift();

    // Writes the drift for `phase` (time * Flow) in the P space of a main pass drawn at
    // `mainResolution`. The texture, or 0 when the target or the program is missing.
    GLuint draw(const FrameContext& ctx, float phase, Size mainResolution);
    // The program and the target.
    void releaseAll();

private:
    RenderTarget target_;
    TargetSizing sizing_;
};

}  // namespace orvo
