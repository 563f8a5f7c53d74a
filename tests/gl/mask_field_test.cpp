// The mask pass and the two blur passes, drawn into a real field and compared with the same
// formulas on the CPU.
#include "pipeline/mask_field.h"
#include "support/field_pass_bench.h"
#include "support/gl_test_context.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvo;
using test::Picture;

namespace {

// Rows of the field each mask rig draws into; the uniform test reads every fifth row, and the
// impulse test centres its texel on row 8.
constexpr int kFieldHeight = 16;
constexpr int kInputW = 64, kInputH = 36;

// Rec. 601 luma weights, used for the expected alpha channel and for keying in the CPU reference.
float luma(float r, float g, float b) { return 0.299f * r + 0.587f * g + 0.114f * b; }

// ready() must succeed before draw(); the destructor frees the MaskField programs and the last
// input texture.
struct MaskRig {
    test::FieldPassBench bench{kFieldHeight};
    MaskField mask;
    GLuint input = 0;

    bool ready() { return bench.ready() && mask.compile(); }
    // Uploads the picture as a float texture, sets the three mask parameters and runs the mask
    // pass with both blurs; the target it reads back holds the raw mask in r, the two blurs in g
    // and b, and alpha-weighted luma in a.
    Picture draw(const Picture& picture, float scope, float maskSource, float lumaKey) {
        input = test::makeTextureRGBA32F(kInputW, kInputH, picture);
        bench.ctx.input = input;
        bench.ctx.params.scope = scope;
        bench.ctx.params.maskSource = maskSource;
        bench.ctx.params.lumaKey = lumaKey;
        mask.draw(bench.ctx, bench.fields);
        return test::readBack(bench.fields.mask);
    }
    ~MaskRig() {
        mask.release();
        if (input) glDeleteTextures(1, &input);
    }
};

Picture uniformInput(float r, float g, float b, float a) { return test::uniformPicture(kInputW, kInputH, {r, g, b, a}); }

}  // namespace

TEST(MaskField, UniformInputsGiveTheDocumentedMask) {
    const float grey = 0.4f;
    const float straight[3] = {0.9f, 0.5f, 0.2f};
    // The premultiplied input divides back to 0.9, 0.5, 0.2, whose luma of 0.5854 is weighted by
    // alpha 0.5, so the expected alpha channel is about 0.2927.
    const float halfLuma = 0.5f * luma(straight[0], straight[1], straight[2]);
    struct Case {
        const char* name;
        Picture picture;
        float scope, maskSource, lumaKey;
        float r, a;
    } cases[] = {
        {"full frame ignores a transparent input", uniformInput(0, 0, 0, 0), 0.0f, 0.0f, 0.12f, 1.0f, 0.0f},
        {"full frame ignores the luma key", uniformInput(0.01f, 0.01f, 0.01f, 1), 0.0f, 1.0f, 0.9f, 1.0f, 0.01f},
        {"luma key: a transparent bright pixel never counts", uniformInput(1, 1, 1, 0), 1.0f, 1.0f, 0.0f, 0.0f,
         0.0f},
        {"luma key: luma exactly at the key gives one half", uniformInput(grey, grey, grey, 1), 1.0f, 1.0f, grey,
         0.5f, grey},
        {"luma key: well above the key", uniformInput(grey, grey, grey, 1), 1.0f, 1.0f, grey - 0.05f, 1.0f, grey},
        {"alpha one half", uniformInput(0.5f * straight[0], 0.5f * straight[1], 0.5f * straight[2], 0.5f), 1.0f,
         0.0f, 0.12f, 0.5f, halfLuma},
    };
    // Scope 0 gives mask 1 with luma times alpha in a; under the luma key, grey 0.4 against key
    // 0.4 sits mid-ramp and gives 0.5, while against key 0.35 it is past the ramp and gives 1.
    // Each case gets a fresh rig.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaskRig rig;
        ASSERT_TRUE(rig.ready());
        const Picture out = rig.draw(c.picture, c.scope, c.maskSource, c.lumaKey);
        // A sparse grid is enough here, because a uniform input must give a uniform field.
        for (int y = 0; y < kFieldHeight; y += 5)
            for (int x = 0; x < kFieldWidth; x += 47) {
                EXPECT_NEAR(test::texel(out, kFieldWidth, x, y, 0), c.r, 1e-3) << x << "," << y;
                // A uniform mask stays uniform through both blurs.
                EXPECT_NEAR(test::texel(out, kFieldWidth, x, y, 1), c.r, 1e-3);
                EXPECT_NEAR(test::texel(out, kFieldWidth, x, y, 2), c.r, 1e-3);
                EXPECT_NEAR(test::texel(out, kFieldWidth, x, y, 3), c.a, 1e-3);
            }
    }
    EXPECT_EQ(test::drainGLErrors(), "");
}

// Four bilinear samples a quarter texel from the centre, each keyed on its own straight colour.
TEST(MaskField, MaskPassMatchesItsFormulaOnAVaryingPicture) {
    MaskRig rig;
    ASSERT_TRUE(rig.ready());
    const Picture picture = test::makePicture(kInputW, kInputH, [](int x, int y) {
        // Alpha follows a clamped sine along x and is zero on every row where y mod 7 is 3, so the
        // reference must handle fully transparent samples; colours are stored premultiplied.
        const float a = std::clamp(std::sin(x * 0.3f) * 0.6f + 0.5f, 0.0f, 1.0f) * (y % 7 == 3 ? 0.0f : 1.0f);
        const float r = 0.5f + 0.5f * std::cos(y * 0.4f), g = x / 63.0f, b = 0.3f;
        return std::array<float, 4>{r * a, g * a, b * a, a};
    });
    // Scope 1 selects the keyed source instead of the full frame; mode 0 keys on alpha, and mode 1
    // keys on straight luma with key 0.45.
    for (float mode : {0.0f, 1.0f}) {
        SCOPED_TRACE(mode);
        const float key = 0.45f;
        const Picture out = rig.draw(picture, 1.0f, mode, key);
        float worstR = 0, worstA = 0;
        for (int y = 0; y < kFieldHeight; ++y)
            for (int x = 0; x < kFieldWidth; ++x) {
                // u, v is the centre of the field texel; the four reference samples sit a quarter
                // texel off in each of the four sign combinations.
                const float u = (x + 0.5f) / kFieldWidth, v = (y + 0.5f) / kFieldHeight;
                const float ox = kFieldTexelX * 0.25f, oy = 0.25f / kFieldHeight;
                float m = 0, l = 0;
                for (int k = 0; k < 4; ++k) {
                    const float pu = u + ((k & 1) ? ox : -ox), pv = v + (k < 2 ? -oy : oy);
                    float c[4];
                    for (int ch = 0; ch < 4; ++ch) c[ch] = test::sampleBilinear(picture, kInputW, kInputH, pu, pv, ch);
                    // A sample with alpha below 1e-4 counts as luma 0 and, under the luma key, as
                    // mask 0. The pass averages its four samples, hence the factor 0.25 below.
                    const float y601 = c[3] > 1e-4f ? luma(c[0] / c[3], c[1] / c[3], c[2] / c[3]) : 0.0f;
                    m += mode == 0.0f ? c[3] : test::smoothstepRef(key - 0.04f, key + 0.04f, y601) * (c[3] >= 1e-4f ? 1.0f : 0.0f);
                    l += y601 * c[3];
                }
                worstR = std::max(worstR, std::fabs(test::texel(out, kFieldWidth, x, y, 0) - m * 0.25f));
                worstA = std::max(worstA, std::fabs(test::texel(out, kFieldWidth, x, y, 3) - l * 0.25f));
            }
        // Half floats, and GL's filtering weights against the CPU's.
        EXPECT_LT(worstR, 6e-3);
        EXPECT_LT(worstA, 4e-3);
    }
}

TEST(MaskField, BlursSpreadASingleTexelWithTheirKernels) {
    MaskRig rig;
    ASSERT_TRUE(rig.ready());
    const int cx = 240, cy = 8;
    // Only texel (240, 8) holds 1 in r, with alpha 0.25 everywhere; drawBlurs alone then fills g
    // and b from r.
    test::upload(rig.bench.fields.mask, test::makePicture(kFieldWidth, kFieldHeight, [&](int x, int y) {
                     return std::array<float, 4>{x == cx && y == cy ? 1.0f : 0.0f, 0, 0, 0.25f};
                 }));
    rig.mask.drawBlurs(rig.bench.ctx, rig.bench.fields);
    const Picture out = test::readBack(rig.bench.fields.mask);

    // Normalised 1-D kernels: small 9 taps sigma 2, large 15 taps every third texel.
    float small[9], large[15], smallSum = 0, largeSum = 0;
    // exp(-i^2/8) is a Gaussian of sigma 2; the large kernel has sigma 4 in tap units, and largeAt
    // maps an offset to a tap only for multiples of 3 up to 21.
    for (int i = -4; i <= 4; ++i) smallSum += small[i + 4] = std::exp(-i * i / 8.0f);
    for (int i = -7; i <= 7; ++i) largeSum += large[i + 7] = std::exp(-i * i / 32.0f);
    auto smallAt = [&](int d) { return std::abs(d) <= 4 ? small[d + 4] / smallSum : 0.0f; };
    auto largeAt = [&](int d) { return d % 3 == 0 && std::abs(d) <= 21 ? large[d / 3 + 7] / largeSum : 0.0f; };

    // The blurs are separable, so the centre holds each peak weight squared: 1/4.898 squared is
    // 0.0417, and 1/9.424 squared is 0.0113.
    EXPECT_NEAR(test::texel(out, kFieldWidth, cx, cy, 1), 0.0417f, 2e-4);
    EXPECT_NEAR(test::texel(out, kFieldWidth, cx, cy, 2), 0.0113f, 1e-4);
    // Columns 24 either side of the impulse cover the large kernel's reach of 21 texels.
    for (int y = 0; y < kFieldHeight; ++y)
        for (int x = cx - 24; x <= cx + 24; ++x) {
            SCOPED_TRACE(::testing::Message() << x << "," << y);
            // Fragment uv lands within a small fraction of a texel of the centre.
            EXPECT_NEAR(test::texel(out, kFieldWidth, x, y, 0), x == cx && y == cy ? 1.0f : 0.0f, 2e-3);
            EXPECT_NEAR(test::texel(out, kFieldWidth, x, y, 1), smallAt(x - cx) * smallAt(y - cy), 1e-4);
            EXPECT_NEAR(test::texel(out, kFieldWidth, x, y, 2), largeAt(x - cx) * largeAt(y - cy), 1e-4);
            EXPECT_NEAR(test::texel(out, kFieldWidth, x, y, 3), 0.25f, 1e-6);
        }
    EXPECT_EQ(test::drainGLErrors(), "");
}
