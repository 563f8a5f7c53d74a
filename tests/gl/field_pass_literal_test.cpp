// The blurs and the motion pass, which read their field sources at texel centres by fetches, and
// the mask pass drawn with the motion pass, each against its literal program (linear samples at
// the same centres, clamped at the edge) on noisy fixtures. On this renderer a linear sample at
// a texel centre still takes up to about 1/512 of its neighbours (subtexel rounding), so on
// noise the two differ by up to about 1e-3; a tap on the wrong texel would differ by tenths.
#include "pipeline/history_factors.h"
#include "pipeline/mask_field.h"
#include "pipeline/motion_pass.h"
#include "support/field_pass_bench.h"
#include "support/gl_test_context.h"
#include "support/test_pass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace orvo;
using test::Picture;

namespace {

const char* const kLiteralMask = R"glsl(#version 410 core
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

const char* const kLiteralBlur = R"glsl(#version 410 core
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


const char* const kLiteralMotion = R"glsl(#version 410 core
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

constexpr int kHeight = 16;

// Values in 0..1 from a fixed linear congruential sequence.
Picture noise(int width, int height, uint32_t seed) {
    return test::makePicture(width, height, [&](int, int) {
        std::array<float, 4> v;
        for (float& c : v) {
            seed = seed * 1664525u + 1013904223u;
            c = static_cast<float>(seed >> 8) / 16777216.0f;
        }
        return v;
    });
}

constexpr float kAllowed = 1.0f / 256.0f;

float largestDifference(const Picture& fast, const Picture& literal) {
    float worst = 0;
    for (size_t i = 0; i < fast.size(); ++i) worst = std::max(worst, std::fabs(fast[i] - literal[i]));
    return worst;
}

struct Benches {
    test::FieldPassBench fast{kHeight};
    test::FieldPassBench literal{kHeight};
    bool ready() const { return fast.ready() && literal.ready(); }
    // The same picture into the same target of both benches.
    void upload(RenderTarget& (*target)(FieldTargets&), const Picture& picture) {
        test::upload(target(fast.fields), picture);
        test::upload(target(literal.fields), picture);
    }
};

}  // namespace

TEST(FieldPassLiterals, FetchingPassesMatchTheirLiteralPrograms) {
    Benches b;
    ASSERT_TRUE(b.ready());
    MaskField mask;
    MotionPass motion;
    PassProgram literalMask, literalBlur, literalMotion;
    ASSERT_TRUE(mask.compile() && motion.compile());
    ASSERT_TRUE(
        literalMask.compile(test::testPass("literal-mask", kLiteralMask, {"inputTexture"},
                                           {"maxUV", "fieldTexel", "maskMode", "lumaKey"})) &&
        literalBlur.compile(test::testPass("literal-blur", kLiteralBlur, {"src"}, {"dir", "passIndex"})) &&
        literalMotion.compile(test::testPass("literal-motion", kLiteralMotion, {"inputTexture", "prevTex"},
                                             {"maxUV", "fieldTexel", "sens", "decay", "warm"})));
    FieldTargets& lf = b.literal.fields;
    const FrameContext& lc = b.literal.ctx;

    // Both blurs, from a noisy mask target.
    b.upload([](FieldTargets& f) -> RenderTarget& { return f.mask; }, noise(kFieldWidth, kHeight, 1));
    mask.drawBlurs(b.fast.ctx, b.fast.fields);
    drawPass(lf.blurTemp, literalBlur, {{"src", lf.mask.texture}}, *lc.quad, [&](PassProgram& p) {
        p.set("dir", kFieldTexelX, 0.0f);
        p.set("passIndex", 0.0f);
    });
    drawPass(lf.mask, literalBlur, {{"src", lf.blurTemp.texture}}, *lc.quad, [&](PassProgram& p) {
        p.set("dir", 0.0f, lc.fieldTexel[1]);
        p.set("passIndex", 1.0f);
    });
    const float blur = largestDifference(test::readBack(b.fast.fields.mask), test::readBack(lf.mask));
    EXPECT_LE(blur, kAllowed) << "blurs";

    // The motion pass past its warm-up, over a noisy previous field and input; it draws the mask
    // pass as well, from the same samples.
    const GLuint input = test::makeTextureRGBA32F(64, 36, noise(64, 36, 3));
    b.fast.ctx.input = b.literal.ctx.input = input;
    b.upload([](FieldTargets& f) -> RenderTarget& { return f.motion.latest(); }, noise(kFieldWidth, kHeight, 4));
    b.fast.fields.motionWarm = lf.motionWarm = 0;
    motion.draw(b.fast.ctx, b.fast.fields);
    drawPass(lf.motion.other(), literalMotion, {{"inputTexture", input}, {"prevTex", lf.motion.latest().texture}},
             *lc.quad, [&](PassProgram& p) {
                 p.set("maxUV", lc.maxUV[0], lc.maxUV[1]);
                 p.set("fieldTexel", lc.fieldTexel[0], lc.fieldTexel[1]);
                 p.set("sens", lc.params.motionSens);
                 p.set("decay", historyDecay(lc.params.motionDecay, lc.previousDt));
                 p.set("warm", 1.0f);
             });
    lf.motion.flip();
    drawPass(lf.mask, literalMask, {{"inputTexture", input}}, *lc.quad, [&](PassProgram& p) {
        p.set("maxUV", lc.maxUV[0], lc.maxUV[1]);
        p.set("fieldTexel", lc.fieldTexel[0], lc.fieldTexel[1]);
        p.set("maskMode", maskMode(lc.params));
        p.set("lumaKey", lc.params.lumaKey);
    });
    const float masked = largestDifference(test::readBack(b.fast.fields.mask), test::readBack(lf.mask));
    EXPECT_EQ(masked, 0.0f) << "mask drawn with the motion pass";
    const float moved = largestDifference(test::readBack(b.fast.fields.motion.latest()), test::readBack(lf.motion.latest()));
    EXPECT_LE(moved, kAllowed) << "motion";

    RecordProperty("blur_largest_difference", std::to_string(blur));
    RecordProperty("motion_largest_difference", std::to_string(moved));
    glDeleteTextures(1, &input);
    for (PassProgram* p : {&literalMask, &literalBlur, &literalMotion}) p->release();
    mask.release();
    motion.release();
    EXPECT_EQ(test::drainGLErrors(), "");
}
