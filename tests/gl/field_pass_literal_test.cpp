// The passes that read their field sources at texel centres by fetches (the blurs' large
// kernel, the motion pass) and the mask pass drawn with the motion pass, each against its literal
// program (linear samples at the same centres, clamped at the edge) on noisy fixtures. On this
// renderer a linear sample at a texel centre still takes a few 1e-5 of its neighbours (uv's own
// float rounding), so on noise the two differ by a half-float rounding step now and then; a tap
// on the wrong texel would differ by tenths.
#include "pipeline/mask_field.h"
#include "pipeline/motion_pass.h"
#include "support/field_pass_bench.h"
#include "support/gl_test_context.h"
#include "support/literal_field_chain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace orvo;
using test::Picture;

namespace {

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

// Over the channels in `channels` (bits 1 r, 2 g, 4 b, 8 a).
float largestDifference(const Picture& fast, const Picture& literal, unsigned channels = 15) {
    float worst = 0;
    for (size_t i = 0; i < fast.size(); ++i)
        if (channels & (1u << (i % 4))) worst = std::max(worst, std::fabs(fast[i] - literal[i]));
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
    test::LiteralFieldChain literal;
    ASSERT_TRUE(mask.compile() && motion.compile() && literal.compile());
    FieldTargets& lf = b.literal.fields;

    // Both blurs, from a noisy mask target.
    b.upload([](FieldTargets& f) -> RenderTarget& { return f.mask; }, noise(kFieldWidth, kHeight, 1));
    mask.drawBlurs(b.fast.ctx, b.fast.fields);
    literal.drawBlurs(b.literal.ctx, lf);
    const Picture fastBlur = test::readBack(b.fast.fields.mask), literalBlur = test::readBack(lf.mask);
    // The centre and the small kernel take the literal samples, so they match to the bit; the
    // large kernel's fetches by a rounding step.
    EXPECT_EQ(largestDifference(fastBlur, literalBlur, 1 | 2 | 8), 0.0f) << "centre and small blur";
    const float blur = largestDifference(fastBlur, literalBlur, 4);
    EXPECT_LE(blur, kAllowed) << "large blur";

    // The motion pass past its warm-up, over a noisy previous field and input; it draws the mask
    // pass as well, from the same samples.
    const GLuint input = test::makeTextureRGBA32F(64, 36, noise(64, 36, 3));
    b.fast.ctx.input = b.literal.ctx.input = input;
    b.upload([](FieldTargets& f) -> RenderTarget& { return f.motion.latest(); }, noise(kFieldWidth, kHeight, 4));
    b.fast.fields.motion.warm = lf.motion.warm = 0;
    motion.draw(b.fast.ctx, b.fast.fields);
    literal.drawMotion(b.literal.ctx, lf);
    literal.drawMask(b.literal.ctx, lf);
    const float masked = largestDifference(test::readBack(b.fast.fields.mask), test::readBack(lf.mask));
    EXPECT_EQ(masked, 0.0f) << "mask drawn with the motion pass";
    const float moved = largestDifference(test::readBack(b.fast.fields.motion.latest()), test::readBack(lf.motion.latest()));
    EXPECT_LE(moved, kAllowed) << "motion";

    RecordProperty("blur_largest_difference", std::to_string(blur));
    RecordProperty("motion_largest_difference", std::to_string(moved));
    glDeleteTextures(1, &input);
    literal.release();
    mask.release();
    motion.release();
    EXPECT_EQ(test::drainGLErrors(), "");
}
