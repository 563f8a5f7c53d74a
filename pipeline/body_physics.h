// Body physics: optical flow on the stabilised mask field gives the body's velocity in every
// place, and the body's acceleration drives a damped spring whose displacement lags behind the
// motion and overshoots (physField: rg velocity in uv per second, ba displacement in uv).
#pragma once

#include "pipeline/field_targets.h"
#include "pipeline/frame_context.h"
#include "pipeline/one_program_pass.h"

namespace orvo {

extern const char* const kPhysicsFragment;

class BodyPhysics : public OneProgramPass {
public:
    BodyPhysics();

    // Stage 0 writes the physics-velocity pair, stage 1 the physics pair; both read the targets
    // at the shared index. Then the index flips and the physics warm-up counts down. Uses this
    // frame's time step (ctx.dt).
    void draw(const FrameContext& ctx, FieldTargets& fields);
};

}  // namespace orvo
