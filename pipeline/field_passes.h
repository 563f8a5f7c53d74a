// The passes that follow the performer: input stabiliser and reveal history ("stab" stage),
// mask, blurs, field stabiliser, motion, physics and the inertia pre-filter ("fields" stage).
#pragma once

#include "pipeline/body_physics.h"
#include "pipeline/field_stabiliser.h"
#include "pipeline/field_targets.h"
#include "pipeline/frame_context.h"
#include "pipeline/inertia_prefilter.h"
#include "pipeline/input_stabiliser.h"
#include "pipeline/mask_field.h"
#include "pipeline/motion_pass.h"
#include "pipeline/reveal_history.h"

#include <functional>
#include <optional>

namespace orvo {

struct FieldFeatures {
    bool motionPass = false;
    bool motionReveal = false;
    bool genericInertia = false;
};

// Whether the "stab" stage runs: Scope "Person" with Edge_Smooth above 0.001, or the motion
// reveal active.
bool stabStageRuns(const FrameParams& params, bool revealActive);

class FieldPasses {
public:
    explicit FieldPasses(FieldFeatures features) : features_(features) {}
    ~FieldPasses() = default;

    // GL initialisation, in two steps because the effect-memory programs compile in between:
    // mask, blur, motion; then physics, input stabiliser, field stabiliser, inertia pre-filter.
    bool compileFieldPrograms();
    bool compileStabiliserAndPhysicsPrograms();
    // Every program and target of these passes, and the per-context flags. Indices and warm-up
    // counters stay: the next allocation resets what it needs.
    void release();

    // Stage "stab": may replace ctx.input by the stabilised picture.
    void runStab(FrameContext& ctx);
    // Stage "fields": every pass at the field size. The histories drawn before the physics
    // follow the previous frame's step (ctx.clock.previousDt), the physics this frame's.
    void runFields(FrameContext& ctx, FieldTargets& fields);

    // The reveal history's latest target, 0 while there is none.
    GLuint revealTexture() const { return reveal_.latestTexture(); }

    // State for tests and tools.
    InputStabiliser& inputStabiliser() { return inputStabiliser_; }
    RevealHistory& revealHistory() { return reveal_; }

#if defined(ORVO_TEST_HOOKS)
    // Overrides the frame's inertia pre-filter flag (set from the working size) when set, so the
    // pre-filter can be compared with the effect's own taps at a small output.
    std::optional<bool> forceInertiaPrefilter;
    // When set, draws the "fields" stage from the mask to the physics in place of these passes
    // and on the same targets: a reference chain that runs free beside them in another instance.
    std::function<void(FrameContext&, FieldTargets&)> referenceChain;
#endif

private:
    void runInertiaPrefilter(FrameContext& ctx, FieldTargets& fields);

    FieldFeatures features_;
    MaskField mask_;
    FieldStabiliser fieldStabiliser_;
    MotionPass motion_;
    InputStabiliser inputStabiliser_;
    RevealHistory reveal_;
    BodyPhysics physics_;
    InertiaPrefilter inertiaPrefilter_;
};

}  // namespace orvo
