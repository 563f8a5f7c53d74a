// The motion pass: a 480-texel-wide history of luma change (motionField: r history, g raw
// motion of this frame, b luma kept as the next frame's reference).
#pragma once

#include "pipeline/field_targets.h"
#include "pipeline/frame_context.h"
#include "pipeline/one_program_pass.h"

namespace orvo {

extern const char* const kMotionFragment;

class MotionPass : public OneProgramPass {
public:
    MotionPass();

    // Compares ctx.input with the luma the motion pair's latest holds, writes the other target,
    // flips and counts the motion warm-up down. Uses the previous frame's time step.
    void draw(const FrameContext& ctx, FieldTargets& fields);
};

}  // namespace orvo
