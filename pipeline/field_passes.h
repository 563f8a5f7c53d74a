// The passes that follow the performer: input stabiliser and reveal history ("stab" stage),
// mask, blurs, field stabiliser, motion, physics and the inertia pre-filter ("fields" stage).
#pragma once

#include "pipeline/field_targets.h"
#include "pipeline/frame_context.h"
#include "pipeline/pass_program.h"

namespace orvo {

struct FieldFeatures {
    bool motionPass = false;
    bool motionReveal = false;
    bool genericInertia = false;
};

class FieldPasses {
public:
    explicit FieldPasses(FieldFeatures features) : features_(features) {}
    ~FieldPasses() = default;

    // GL initialisation, in two steps because the effect-memory programs compile in between:
    // mask, blur, motion; then physics, input stabiliser, field stabiliser, inertia pre-filter.
    bool compileFieldPrograms();
    bool compileStabiliserAndPhysicsPrograms();
    // Every program and target of these passes, and the per-context flags.
    void release();

    // Stage "stab": may replace ctx.input by the stabilised picture.
    void runStab(FrameContext& ctx);
    // Stage "fields": every pass at the field size, with the time-step update between the
    // motion pass and the physics (ctx.dt, *lastFrameTime).
    void runFields(FrameContext& ctx, FieldTargets& fields, double* lastFrameTime);

    // The reveal history's latest target, 0 while there is none.
    GLuint revealTexture() const;

private:
    FieldFeatures features_;
};

}  // namespace orvo
