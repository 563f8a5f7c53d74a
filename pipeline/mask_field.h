// The mask field: a 480-texel-wide picture of where the performer is. The mask pass
// downsamples the input into the mask target (r coverage, a premultiplied luma); two blur
// passes add a small (g) and a large (b) blur of r.
#pragma once

#include "pipeline/field_targets.h"
#include "pipeline/frame_context.h"
#include "gl/pass_program.h"

namespace orvo {

extern const char* const kMaskFragment;
extern const char* const kBlurFragment;

// Which pixels count as the person: 0 the input's alpha, 1 a luma key, 2 everything
// ("Full Frame").
float maskMode(const FrameParams& params);

class MaskField {
public:
    bool compile();
    void release();

    // Mask pass from ctx.input into the mask target, then the horizontal blur into the blur
    // temporary and the vertical blur back into the mask target.
    void draw(const FrameContext& ctx, FieldTargets& fields);
    // The two blur passes alone, on whatever the mask target holds.
    void drawBlurs(const FrameContext& ctx, FieldTargets& fields);

private:
    PassProgram mask_;
    PassProgram blur_;
};

}  // namespace orvo
