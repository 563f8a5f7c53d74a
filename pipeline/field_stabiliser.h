// The field stabiliser: smooths all four channels of the mask field over time and writes the
// field pair, whose latest target the effect sees as maskField.
#pragma once

#include "pipeline/field_targets.h"
#include "pipeline/frame_context.h"
#include "pipeline/one_program_pass.h"

namespace orvo {

extern const char* const kFieldStabiliserFragment;
const PassDescriptorRef& fieldStabiliserDescriptor();

// Smallest blend weight of the new field: 1 - keep, or 1 (a plain copy) with Edge_Smooth at
// 0.001 or below.
float fieldAmin(float edgeSmooth, double keep);

class FieldStabiliser : public OneProgramPass {
public:
    FieldStabiliser();

    // Blends the mask target with the field pair's latest into the other target, flips and
    // counts the field warm-up down. Uses the previous frame's time step.
    void draw(const FrameContext& ctx, FieldTargets& fields);
};

}  // namespace orvo
