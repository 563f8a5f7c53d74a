// The body physics drawn the long way, as two single-output passes that each sample the field
// at every window point: the reference the physics pass is compared with, frame by frame.
#pragma once

#include "pipeline/field_targets.h"
#include "pipeline/frame_context.h"
#include "pipeline/one_program_pass.h"

namespace orvo::test {

class LiteralBodyPhysics : public OneProgramPass {
public:
    LiteralBodyPhysics();

    // Stage 0 writes the physics-velocity pair, stage 1 the physics pair, both from the targets
    // at the shared index; then the index flips and the warm-up counts down.
    void draw(const FrameContext& ctx, FieldTargets& fields);
};

}  // namespace orvo::test
