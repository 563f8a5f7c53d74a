// The motion pass: a 480-texel-wide history of luma change (motionField: r history, g raw
// motion of this frame, b luma kept as the next frame's reference). It draws the mask pass too,
// from the same input samples, into the mask target.
#pragma once

#include "pipeline/field_targets.h"
#include "pipeline/frame_context.h"
#include "pipeline/one_program_pass.h"

#include <string>

namespace orvo {

// The mask and motion pass in one program (two colour outputs).
const PassDescriptorRef& motionDescriptor();

class MotionPass : public OneProgramPass {
public:
    MotionPass();

    // The mask pass into the mask target and, from the same samples, the motion pass: compares
    // ctx.input with the luma the motion pair's latest holds, writes the other target, flips and
    // counts the motion warm-up down. Uses the previous frame's time step.
    void draw(const FrameContext& ctx, FieldTargets& fields);
};

}  // namespace orvo
