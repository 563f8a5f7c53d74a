#include "pipeline/mask_field.h"

#include <memory>
#include <string>

namespace orvo {

// Four samples inside the texel; straight colour is black where alpha vanishes, so a
// transparent pixel never passes the luma key however bright its colour values are. lc sums the
// luma of the samples as they come (premultiplied), for the motion history.
const char* const kMaskInputChunk = R"glsl(
uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float maskMode;
uniform float lumaKey;

const vec3 kLuma = vec3(0.299, 0.587, 0.114);

void sampleInput(vec2 uv, out float m, out float l, out float lc)
{
    vec2 o = fieldTexel * 0.25;
    int mode = int(maskMode + 0.5);
    m = 0.0;
    l = 0.0;
    lc = 0.0;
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
        lc += dot(c.rgb, kLuma);
    }
}
)glsl";

const char* const kMaskMain = R"glsl(
void main()
{
    float m, l, lc;
    sampleInput(uv, m, l, lc);
    fragColor = vec4(m * 0.25, 0.0, 0.0, l * 0.25);
}
)glsl";

const PassDescriptorRef& maskDescriptor() {
    static const PassDescriptorRef pass = declarePass({
        "mask",
        passVertexChunks(),
        {{"mask header", "#version 410 core\nin vec2 uv;\nout vec4 fragColor;\n"},
         {"mask input samples", kMaskInputChunk},
         {"mask main", kMaskMain}},
        {{"inputTexture", 0}},
        {{"maxUV"}, {"fieldTexel"}, {"maskMode"}, {"lumaKey"}},
        "the mask target, `kFieldWidth` × `fieldHeight` (pipeline/frame_math.h)",
    });
    return pass;
}

// Horizontal pass (passIndex 0) blurs r into g and b; the vertical pass blurs g and b along the
// other axis. r and a pass through. The large kernel takes every third texel.
// The centre and the small kernel are linear samples at uv + dir x i, as the blur is written: g
// and a make the flow signal whose change the physics integrates frame after frame. A fetch
// differs from this renderer's linear sample at a texel centre (uv's own rounding weighs in a few
// 1e-5 of the neighbours), enough to move a half-float rounding now and then, and the physics
// carries such a step on for many frames. The large kernel, which nothing integrates, fetches its
// taps on texel centres; past the edge it takes the edge texel, as the clamping sampler does.
const char* const kBlurFragment = R"glsl(#version 410 core
in vec2 uv;
out vec4 fragColor;
uniform sampler2D src;
uniform vec2 dir;
uniform float passIndex;

void main()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(src, 0) - 1;
    bool horizontal = passIndex < 0.5;
    ivec2 axis = horizontal ? ivec2(1, 0) : ivec2(0, 1);
    // The small kernel's samples: the one at 0 is the centre (uv + 0 is uv), and those at 0 and
    // +-3 texels serve the large kernel's three middle taps.
    vec4 near[9];
    float smallSum = 0.0;
    float smallWeight = 0.0;
    for (int i = -4; i <= 4; i++) {
        float w = exp(-float(i * i) / 8.0);
        vec4 s = texture(src, uv + dir * float(i));
        near[i + 4] = s;
        smallSum += w * (horizontal ? s.r : s.g);
        smallWeight += w;
    }
    float largeSum = 0.0;
    float largeWeight = 0.0;
    for (int i = -7; i <= 7; i++) {
        float w = exp(-float(i * i) / 32.0);
        vec4 s = abs(i) <= 1 ? near[4 + i * 3] : texelFetch(src, clamp(p + axis * (i * 3), ivec2(0), last), 0);
        largeSum += w * (horizontal ? s.r : s.b);
        largeWeight += w;
    }
    vec4 c = near[4];
    fragColor = vec4(c.r, smallSum / smallWeight, largeSum / largeWeight, c.a);
}
)glsl";

const PassDescriptorRef& blurDescriptor() {
    static const PassDescriptorRef pass = declarePass({
        "blur",
        passVertexChunks(),
        {{"blur", kBlurFragment}},
        {{"src", 0}},
        {{"dir"}, {"passIndex"}},
        "the blur temporary, then the mask target (the field's size)",
    });
    return pass;
}

float maskMode(const FrameParams& params) { return params.scope < 0.5f ? 2.0f : params.maskSource; }

const char* maskInputChunk() { return kMaskInputChunk; }

bool MaskField::compile() { return mask_.compile(maskDescriptor()) && blur_.compile(blurDescriptor()); }

void MaskField::release() {
    mask_.release();
    blur_.release();
}

void MaskField::draw(const FrameContext& ctx, FieldTargets& fields) {
    drawPass(fields.mask, mask_, {{"inputTexture", ctx.input}}, *ctx.quad, [&](PassProgram& p) {
        p.set("maxUV", ctx.maxUV[0], ctx.maxUV[1]);
        p.set("fieldTexel", ctx.fieldTexel[0], ctx.fieldTexel[1]);
        p.set("maskMode", maskMode(ctx.params));
        p.set("lumaKey", ctx.params.lumaKey);
    });
    drawBlurs(ctx, fields);
}

void MaskField::drawBlurs(const FrameContext& ctx, FieldTargets& fields) { drawBlurPasses(blur_, ctx, fields); }

void drawBlurPasses(PassProgram& blur, const FrameContext& ctx, FieldTargets& fields) {
    drawPass(fields.blurTemp, blur, {{"src", fields.mask.texture}}, *ctx.quad, [&](PassProgram& p) {
        p.set("dir", kFieldTexelX, 0.0f);
        p.set("passIndex", 0.0f);
    });
    drawPass(fields.mask, blur, {{"src", fields.blurTemp.texture}}, *ctx.quad, [&](PassProgram& p) {
        p.set("dir", 0.0f, ctx.fieldTexel[1]);
        p.set("passIndex", 1.0f);
    });
}

}  // namespace orvo
