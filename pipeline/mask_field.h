// The mask field: a 480-texel-wide picture of where the performer is. The mask pass
// downsamples the input into the mask target (r coverage, a premultiplied luma); two blur
// passes add a small (g) and a large (b) blur of r.
#pragma once

#include "pipeline/field_targets.h"
#include "pipeline/frame_context.h"
#include "gl/pass_program.h"

#include <string>

namespace orvo {

// The mask pass alone, for an effect without the motion pass, and the two blurs.
const PassDescriptorRef& maskDescriptor();
const PassDescriptorRef& blurDescriptor();
extern const char* const kBlurFragment;

// Which pixels count as the person: 0 the input's alpha, 1 a luma key, 2 everything
// ("Full Frame").
float maskMode(const FrameParams& params);

// The mask pass's four input samples as GLSL: its uniforms and sampleInput(uv, m, l, lc), which
// gives the sums of the mask, of the premultiplied luma and of the luma as it comes.
const char* maskInputChunk();

// The two blur passes drawn with a program of the blur's uniforms (src, dir, passIndex): the
// mask target into the blur temporary, and back.
void drawBlurPasses(PassProgram& blur, const FrameContext& ctx, FieldTargets& fields);

class MaskField {
public:
    bool compile();
    void release();

    // Mask pass from ctx.input into the mask target (the motion pass draws it instead when
    // there is one), then the horizontal blur into the blur
    // temporary and the vertical blur back into the mask target.
    void draw(const FrameContext& ctx, FieldTargets& fields);
    // The two blur passes alone, on whatever the mask target holds.
    void drawBlurs(const FrameContext& ctx, FieldTargets& fields);

private:
    PassProgram mask_;
    PassProgram blur_;
};

}  // namespace orvo
