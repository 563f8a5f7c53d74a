/*
 * Declares and draws the field stabiliser pass. Its shader blends the new mask field with the
 * previous stabilised field per channel. The draw feeds it the mask and the pair's latest target,
 * writes the other target, then flips the pair and counts warm-up down.
 */
#include "pipeline/field_stabiliser.h"

#include "pipeline/history_factors.h"

namespace orvo {

// Per channel: a change of 0.35 or more passes at once, small changes blend with weight amin.
const char* const kFieldStabiliserFragment = R"glsl(#version 410 core
in vec2 uv;
out vec4 fragColor;
uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform float amin;
uniform float warm;

void main()
{
    vec4 c = texture(curTex, uv);
    vec4 p = texture(prevTex, uv);
    vec4 a = clamp(amin + smoothstep(0.06, 0.35, abs(c - p)), 0.0, 1.0);
    fragColor = warm > 0.5 ? mix(p, c, a) : c;
}
)glsl";

float fieldAmin(float edgeSmooth, double keep) {
    // Example: keep 0.9 gives amin 0.1, so a channel changing by under 0.06 moves a tenth of the
    // way each frame. Without smoothing, amin 1 makes the shader's mix a plain copy of the mask.
    return edgeSmooth > 0.001f ? static_cast<float>(1.0 - keep) : 1.0f;
}

const PassDescriptorRef& fieldStabiliserDescriptor() {
    static const PassDescriptorRef pass = declarePass({
        "field-stabiliser",
        passVertexChunks(),
        {{"field stabiliser", kFieldStabiliserFragment}},
        {{"curTex", 0}, {"prevTex", 1}},
        {{"amin"}, {"warm"}},
        "the field pair's other target, the field's size",
    });
    return pass;
}

FieldStabiliser::FieldStabiliser() : OneProgramPass(fieldStabiliserDescriptor()) {}

void FieldStabiliser::draw(const FrameContext& ctx, FieldTargets& fields) {
    const float amin = fieldAmin(ctx.params.edgeSmooth, edgeKeep(ctx.params.edgeSmooth, ctx.clock.previousDt));
    // latest() is read before the flip and the other target is written, so the pass never samples
    // the target it draws into.
    drawPass(fields.field.other(), program_,
             {{"curTex", fields.mask.texture}, {"prevTex", fields.field.latest().texture}}, *ctx.quad,
             [&](PassProgram& p) {
                 p.set("amin", amin);
                 p.set("warm", warmFlag(fields.field.warm));
             });
    fields.field.flip();
    // Warm starts at 2 and is counted down after each draw. The first two draws after a restart
    // see 2, then 1, and output the mask unblended; the third blends.
    countDown(fields.field.warm);
}

}  // namespace orvo
