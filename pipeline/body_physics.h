// Body physics: optical flow on the stabilised mask field gives the body's velocity in every
// place, and the body's acceleration drives a damped spring whose displacement lags behind the
// motion and overshoots (physField: rg velocity in uv per second, ba displacement in uv).
#pragma once

#include "pipeline/field_targets.h"
#include "pipeline/frame_context.h"
#include "gl/pass_program.h"

namespace orvo {

extern const char* const kFlowTermsFragment;
extern const char* const kPhysicsFragment;
const PassDescriptorRef& flowTermsDescriptor();
const PassDescriptorRef& physicsDescriptor();

class BodyPhysics {
public:
    // The flow-terms pass, then the physics pass.
    bool compile();
    void release();
    bool ready() const { return flowTerms_.ready() && physics_.ready(); }

    // The flow terms of this frame's field, then one pass that writes the physics-velocity and
    // the physics pair together; both read the targets at the shared index. Then the index
    // flips and the physics warm-up counts down. Uses this frame's time step (ctx.clock.dt).
    void draw(const FrameContext& ctx, FieldTargets& fields);

private:
    PassProgram flowTerms_;
    PassProgram physics_;
};

}  // namespace orvo
