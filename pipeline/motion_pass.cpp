#include "pipeline/motion_pass.h"

#include "pipeline/history_factors.h"
#include "pipeline/mask_field.h"

#include <string>

namespace orvo {

// The mask pass and the motion history in one pass, from the same four input samples. Luma of
// the premultiplied input as it comes. The old history is half replaced by the mean of its four
// neighbours before it fades, so trails blur out instead of sticking. The previous field is read
// at texel centres, by fetches (the edge texel past the edge, as the sampler clamps).
const char* const kMotionMain = R"glsl(
uniform sampler2D prevTex;
uniform float sens;
uniform float decay;
uniform float warm;

void main()
{
    float m, l, lc;
    sampleInput(uv, m, l, lc);
    maskOut = vec4(m * 0.25, 0.0, 0.0, l * 0.25);
    lc *= 0.25;

    ivec2 t = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(prevTex, 0) - 1;
    vec4 p = texelFetch(prevTex, t, 0);
    float thr = mix(0.14, 0.012, sens);
    float raw = smoothstep(thr, thr * 2.5 + 0.02, abs(lc - p.b)) * warm;
    float nb = 0.25 * (texelFetch(prevTex, min(t + ivec2(1, 0), last), 0).r +
                       texelFetch(prevTex, max(t - ivec2(1, 0), ivec2(0)), 0).r +
                       texelFetch(prevTex, min(t + ivec2(0, 1), last), 0).r +
                       texelFetch(prevTex, max(t - ivec2(0, 1), ivec2(0)), 0).r);
    float hist = max(raw, mix(p.r, nb, 0.5) * decay);
    motionOut = vec4(hist, raw, lc, 1.0);
}
)glsl";

const PassDescriptorRef& motionDescriptor() {
    static const PassDescriptorRef pass = declarePass({
        "motion",
        passVertexChunks(),
        {{"motion header", "#version 410 core\nin vec2 uv;\n"
                           "layout(location = 0) out vec4 maskOut;\n"
                           "layout(location = 1) out vec4 motionOut;\n"},
         {"mask input samples", maskInputChunk()},
         {"motion main", kMotionMain}},
        {{"inputTexture", 0}, {"prevTex", 1}},
        {{"maxUV"}, {"fieldTexel"}, {"maskMode"}, {"lumaKey"}, {"sens"}, {"decay"}, {"warm"}},
        "the mask target and the motion pair's other target at once, the field's size",
    });
    return pass;
}

MotionPass::MotionPass() : OneProgramPass(motionDescriptor()) {}

void MotionPass::draw(const FrameContext& ctx, FieldTargets& fields) {
    const float decay = historyDecay(ctx.params.motionDecay, ctx.clock.previousDt);
    drawPass(fields.maskAndMotionOutputs[fields.motion.index ^ 1], program_,
             {{"inputTexture", ctx.input}, {"prevTex", fields.motion.latest().texture}}, *ctx.quad,
             [&](PassProgram& p) {
                 p.set("maxUV", ctx.maxUV[0], ctx.maxUV[1]);
                 p.set("fieldTexel", ctx.fieldTexel[0], ctx.fieldTexel[1]);
                 p.set("maskMode", maskMode(ctx.params));
                 p.set("lumaKey", ctx.params.lumaKey);
                 p.set("sens", ctx.params.motionSens);
                 p.set("decay", decay);
                 p.set("warm", warmFlag(fields.motion.warm));
             });
    fields.motion.flip();
    countDown(fields.motion.warm);
}

}  // namespace orvo
