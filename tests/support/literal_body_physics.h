// The body physics drawn the long way: the program that samples the field at every window
// point, the reference the physics pass is compared with. As written it is two single-output
// passes that each compute everything to write one half; drawn once with both halves as outputs
// it writes the same values (a test holds the two to the bit) at half the cost.
#pragma once

#include "gl/pass_program.h"
#include "pipeline/field_targets.h"
#include "pipeline/frame_context.h"

namespace orvo::test {

class LiteralBodyPhysics {
public:
    enum class Passes { One, Two };

    bool compile();
    void release();

    // Writes the physics-velocity pair and the physics pair from the targets at the shared
    // index; then the index flips and the warm-up counts down.
    void draw(const FrameContext& ctx, FieldTargets& fields, Passes passes = Passes::One);

private:
    PassProgram onePass_;
    PassProgram twoPasses_;
};

}  // namespace orvo::test
