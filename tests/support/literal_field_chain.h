// The "fields" stage drawn the long way, every pass as first written: linear samples wherever a
// field is read, the mask and the motion history as passes of their own, the physics sampling
// the field at every window point. The reference the fast passes are held to, pass by pass and,
// run free in an instance of its own, frame after frame.
#pragma once

#include "pipeline/field_stabiliser.h"
#include "pipeline/field_targets.h"
#include "pipeline/frame_context.h"
#include "support/literal_body_physics.h"
#include "gl/pass_program.h"

namespace orvo::test {

extern const char* const kLiteralMaskFragment;
extern const char* const kLiteralBlurFragment;
extern const char* const kLiteralMotionFragment;

class LiteralFieldChain {
public:
    bool compile();
    void release();

    // Single passes, each as the fast pass it stands for leaves the targets.
    void drawMask(const FrameContext& ctx, FieldTargets& fields);
    void drawBlurs(const FrameContext& ctx, FieldTargets& fields);
    void drawMotion(const FrameContext& ctx, FieldTargets& fields);
    // The stage from the mask to the physics, in the order of the passes it reads: mask, blurs,
    // field stabiliser, motion (with `motionPass`), physics at the frame's step (ctx.clock).
    void run(FrameContext& ctx, FieldTargets& fields, bool motionPass);

private:
    PassProgram mask_;
    PassProgram blur_;
    PassProgram motion_;
    FieldStabiliser fieldStabiliser_;
    LiteralBodyPhysics physics_;
};

}  // namespace orvo::test
