// The inertia pre-filter: for large outputs, the nine-tap low-pass of the spring displacement
// that the effect's wrapper main would otherwise take at every output pixel, taken once per
// field texel into the inertia target (inertiaField: rg displacement in uv).
#pragma once

#include "pipeline/field_targets.h"
#include "pipeline/frame_context.h"
#include "pipeline/one_program_pass.h"

namespace orvo {

extern const char* const kInertiaPrefilterFragment;
const PassDescriptorRef& inertiaPrefilterDescriptor();

// Host viewport height / max(1, width): scales the x offsets so the tap disc is round on screen.
float inertiaAspect(const GLint hostViewport[4]);

class InertiaPrefilter : public OneProgramPass {
public:
    InertiaPrefilter();

    // Reads the physics pair's latest (just written) into the inertia target.
    void draw(const FrameContext& ctx, FieldTargets& fields);
};

}  // namespace orvo
