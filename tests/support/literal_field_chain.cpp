/*
 * Compiles and draws a reference version of the fields stage: a mask pass, separable blurs, the
 * field stabiliser, an optional motion history and the literal body physics. The three shader
 * texts are exported for tests. They are drawn through the same drawPass helper as the fast passes
 * and write the same FieldTargets. run calls the passes in a fixed order because each pass reads
 * what an earlier one wrote.
 */
#include "support/literal_field_chain.h"

#include "pipeline/history_factors.h"
#include "pipeline/mask_field.h"
#include "support/test_pass.h"

namespace orvo::test {

// Averages four samples at quarter-texel offsets around uv. Mode 0 takes alpha as the mask. Mode 1
// takes a luma key with a soft band of 0.04 either side of lumaKey, zero where alpha is near zero.
// Any other mode gives 1. Red holds the mask and alpha holds the alpha-weighted luma.
const char* const kLiteralMaskFragment = R"glsl(#version 410 core
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float maskMode;
uniform float lumaKey;

const vec3 kLuma = vec3(0.299, 0.587, 0.114);

void main()
{
    vec2 o = fieldTexel * 0.25;
    int mode = int(maskMode + 0.5);
    float m = 0.0;
    float l = 0.0;
    for (int k = 0; k < 4; k++) {
        vec2 p = uv + vec2((k & 1) == 0 ? -o.x : o.x, k < 2 ? -o.y : o.y);
        vec4 c = texture(inputTexture, clamp(p, 0.0, 1.0) * maxUV);
        vec3 s = c.a > 1e-4 ? c.rgb / c.a : vec3(0.0);
        float y = dot(s, kLuma);
        float mm = 1.0;
        if (mode == 0) {
            mm = c.a;
        } else if (mode == 1) {
            mm = smoothstep(lumaKey - 0.04, lumaKey + 0.04, y) * (c.a >= 1e-4 ? 1.0 : 0.0);
        }
        m += mm;
        l += y * c.a;
    }
    fragColor = vec4(m * 0.25, 0.0, 0.0, l * 0.25);
}
)glsl";

// One program serves both directions. The horizontal pass (passIndex below 0.5) blurs red into
// both green and blue, and the vertical pass blurs green and blue, so each ends as a 2D blur. The
// small kernel has 9 taps one step apart, the large one 15 taps three steps apart. Red and alpha
// pass through.
const char* const kLiteralBlurFragment = R"glsl(#version 410 core
in vec2 uv;
out vec4 fragColor;
uniform sampler2D src;
uniform vec2 dir;
uniform float passIndex;

void main()
{
    vec4 c = texture(src, uv);
    bool horizontal = passIndex < 0.5;
    float smallSum = 0.0;
    float smallWeight = 0.0;
    for (int i = -4; i <= 4; i++) {
        float w = exp(-float(i * i) / 8.0);
        vec4 s = texture(src, uv + dir * float(i));
        smallSum += w * (horizontal ? s.r : s.g);
        smallWeight += w;
    }
    float largeSum = 0.0;
    float largeWeight = 0.0;
    for (int i = -7; i <= 7; i++) {
        float w = exp(-float(i * i) / 32.0);
        vec4 s = texture(src, uv + dir * float(i) * 3.0);
        largeSum += w * (horizontal ? s.r : s.b);
        largeWeight += w;
    }
    fragColor = vec4(c.r, smallSum / smallWeight, largeSum / largeWeight, c.a);
}
)glsl";


// Compares the current luma, a 2 x 2 supersample, with last frame's luma stored in blue. The
// threshold runs from 0.14 at sens 0 to 0.012 at sens 1, where the response ramps up between a
// change of 0.012 and 0.05. The history keeps the larger of the new response and a decayed blend
// of its previous value and its four neighbours, so trails fade and spread.
const char* const kLiteralMotionFragment = R"glsl(#version 410 core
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

bool LiteralFieldChain::compile() {
    return mask_.compile(testPass("literal-mask", kLiteralMaskFragment, {"inputTexture"},
                                  {"maxUV", "fieldTexel", "maskMode", "lumaKey"})) &&
           blur_.compile(testPass("literal-blur", kLiteralBlurFragment, {"src"}, {"dir", "passIndex"})) &&
           motion_.compile(testPass("literal-motion", kLiteralMotionFragment, {"inputTexture", "prevTex"},
                                    {"maxUV", "fieldTexel", "sens", "decay", "warm"})) &&
           fieldStabiliser_.compile() && physics_.compile();
}

void LiteralFieldChain::release() {
    for (PassProgram* p : {&mask_, &blur_, &motion_}) p->release();
    fieldStabiliser_.release();
    physics_.release();
}

void LiteralFieldChain::drawMask(const FrameContext& ctx, FieldTargets& fields) {
    drawPass(fields.mask, mask_, {{"inputTexture", ctx.input}}, *ctx.quad, [&](PassProgram& p) {
        p.set("maxUV", ctx.maxUV[0], ctx.maxUV[1]);
        p.set("fieldTexel", ctx.fieldTexel[0], ctx.fieldTexel[1]);
        p.set("maskMode", maskMode(ctx.params));
        p.set("lumaKey", ctx.params.lumaKey);
    });
}

void LiteralFieldChain::drawBlurs(const FrameContext& ctx, FieldTargets& fields) {
    drawBlurPasses(blur_, ctx, fields);
}

// Reads the latest motion target and writes the other one, then flips. The decay is derived from
// the previous frame's dt.
void LiteralFieldChain::drawMotion(const FrameContext& ctx, FieldTargets& fields) {
    drawPass(fields.motion.other(), motion_, {{"inputTexture", ctx.input}, {"prevTex", fields.motion.latest().texture}},
             *ctx.quad, [&](PassProgram& p) {
                 p.set("maxUV", ctx.maxUV[0], ctx.maxUV[1]);
                 p.set("fieldTexel", ctx.fieldTexel[0], ctx.fieldTexel[1]);
                 p.set("sens", ctx.params.motionSens);
                 p.set("decay", historyDecay(ctx.params.motionDecay, ctx.clock.previousDt));
                 p.set("warm", warmFlag(fields.motion.warm));
             });
    fields.motion.flip();
    countDown(fields.motion.warm);
}

// With motionPass false, the motion targets and their warm-up are left as they were. The physics
// draws in its single-pass form.
void LiteralFieldChain::run(FrameContext& ctx, FieldTargets& fields, bool motionPass) {
    drawMask(ctx, fields);
    drawBlurs(ctx, fields);
    fieldStabiliser_.draw(ctx, fields);
    if (motionPass) drawMotion(ctx, fields);
    physics_.draw(ctx, fields);
}

}  // namespace orvo::test
