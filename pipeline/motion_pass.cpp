#include "pipeline/motion_pass.h"

#include "pipeline/history_factors.h"

namespace orvo {

// Luma of the premultiplied input as it comes. The old history is half replaced by the mean of
// its four neighbours before it fades, so trails blur out instead of sticking.
const char* const kMotionFragment = R"glsl(#version 410 core
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform sampler2D prevTex;
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float sens;
uniform float decay;
uniform float warm;

const vec3 kLuma = vec3(0.299, 0.587, 0.114);

float lumaAt(vec2 p)
{
    return dot(texture(inputTexture, clamp(p, 0.0, 1.0) * maxUV).rgb, kLuma);
}

void main()
{
    vec2 o = fieldTexel * 0.25;
    float lc = 0.25 * (lumaAt(uv + vec2(-o.x, -o.y)) + lumaAt(uv + vec2(o.x, -o.y)) +
                       lumaAt(uv + vec2(-o.x, o.y)) + lumaAt(uv + vec2(o.x, o.y)));
    vec4 p = texture(prevTex, uv);
    float thr = mix(0.14, 0.012, sens);
    float raw = smoothstep(thr, thr * 2.5 + 0.02, abs(lc - p.b)) * warm;
    float nb = 0.25 * (texture(prevTex, uv + vec2(fieldTexel.x, 0.0)).r +
                       texture(prevTex, uv - vec2(fieldTexel.x, 0.0)).r +
                       texture(prevTex, uv + vec2(0.0, fieldTexel.y)).r +
                       texture(prevTex, uv - vec2(0.0, fieldTexel.y)).r);
    float hist = max(raw, mix(p.r, nb, 0.5) * decay);
    fragColor = vec4(hist, raw, lc, 1.0);
}
)glsl";

MotionPass::MotionPass() : OneProgramPass(kMotionFragment) {}

void MotionPass::draw(const FrameContext& ctx, FieldTargets& fields) {
    const float decay = historyDecay(ctx.params.motionDecay, ctx.previousDt);
    drawPass(fields.motion.other(), program_,
             {{"inputTexture", 0, ctx.input}, {"prevTex", 1, fields.motion.latest().texture}}, *ctx.quad,
             [&](PassProgram& p) {
                 p.set("maxUV", ctx.maxUV[0], ctx.maxUV[1]);
                 p.set("fieldTexel", ctx.fieldTexel[0], ctx.fieldTexel[1]);
                 p.set("sens", ctx.params.motionSens);
                 p.set("decay", decay);
                 p.set("warm", warmFlag(fields.motionWarm));
             });
    fields.motion.flip();
    countDown(fields.motionWarm);
}

}  // namespace orvo
