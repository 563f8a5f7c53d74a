// The relief height once a frame: at every pixel of the main pass's resolution, the five-tap cross
// of the input's straight-colour luma (centre twice, four taps a radius apart, over six), in one
// half-float channel. The effect reads it bilinearly as reliefField (reliefHeight(uv)): one tap
// where it read five of the four-channel input, each divided by its alpha.
#pragma once

#include "gl/target_sizing.h"
#include "pipeline/frame_context.h"
#include "pipeline/one_program_pass.h"

namespace orvo {

// The relief's normal comes from differences of the height a few pixels apart: a half float holds
// them to 5e-4 where 8 bits would step them by 4e-3, and keeps a host picture whose colour exceeds
// its alpha.
constexpr GLenum kReliefHeightFormat = GL_RG32F;

const PassDescriptorRef& reliefHeightDescriptor();

// The cross's radius in pixels for Smooth 0..1: 1 to 9.
float reliefRadius(float smooth);

class ReliefHeight : public OneProgramPass {
public:
    ReliefHeight();
    ~ReliefHeight();

    // Writes the height of the frame's input at `size` (the main pass's resolution), taps `radius`
    // pixels of that size apart. The texture, or 0 when the target or the program is missing.
    GLuint draw(const FrameContext& ctx, Size size, float radius);
    // The program and the target.
    void releaseAll();

private:
    RenderTarget target_;
    TargetSizing sizing_;
};

}  // namespace orvo
