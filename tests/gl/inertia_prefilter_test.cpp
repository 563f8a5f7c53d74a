// The inertia pre-filter against the nine taps computed on the CPU from the same physics field.
#include "pipeline/inertia_prefilter.h"
#include "support/field_pass_bench.h"
#include "support/gl_test_context.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvo;
using test::Picture;

TEST(InertiaPrefilter, EqualsTheNineTapLowPassOfTheDisplacement) {
    // 32 rows; the width kFieldWidth comes from the pipeline header.
    constexpr int kHeight = 32;
    test::FieldPassBench bench(kHeight);
    ASSERT_TRUE(bench.ready());
    InertiaPrefilter prefilter;
    ASSERT_TRUE(prefilter.compile());

    // A displacement with detail at the scale of the taps, and velocity the filter must ignore.
    test::upload(bench.fields.physics.latest(), test::makePicture(kFieldWidth, kHeight, [](int x, int y) {
                     const float u = (x + 0.5f) / kFieldWidth, v = (y + 0.5f) / kHeight;
                     return std::array<float, 4>{0.5f, -0.5f, 0.05f * std::sin(u * 40.0f) * std::cos(v * 9.0f),
                                                 u > 0.5f ? 0.03f : -0.02f};
                 }));
    // The field is read back so that the CPU reference samples the values as actually stored in
    // the texture, not the floats that were written.
    const Picture phys = test::readBack(bench.fields.physics.latest());  // as half floats hold it

    for (const GLint viewport : {90, 160, 640}) {
        SCOPED_TRACE(::testing::Message() << "host viewport 160 x " << viewport);
        bench.ctx.hostViewport[2] = 160;
        bench.ctx.hostViewport[3] = viewport;
        // The aspect is the viewport height divided by its width: 90 gives 0.5625, 160 gives 1 and
        // 640 gives 4. The first check ties inertiaAspect to this value.
        const float aspYX = static_cast<float>(viewport) / 160.0f;
        EXPECT_FLOAT_EQ(inertiaAspect(bench.ctx.hostViewport), aspYX);
        prefilter.draw(bench.ctx, bench.fields);
        const Picture out = test::readBack(bench.fields.inertia);

        float worst = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kFieldWidth; x += 3) {
                const float u = (x + 0.5f) / kFieldWidth, v = (y + 0.5f) / kHeight;
                float sum[2] = {0, 0};
                for (int k = 0; k < 9; ++k) {
                    // The taps follow a spiral with a 2.39996 rad step. The radius is 0.04 × √(k /
                    // 8), so k = 2 sits at 0.02 and k = 8 at 0.04.
                    const float angle = 2.39996f * k, radius = k == 0 ? 0.0f : 0.04f * std::sqrt(k / 8.0f);
                    // Only the horizontal offset is scaled by the aspect, and both coordinates are
                    // clamped to [0, 1], as at the edge of a clamped texture.
                    const float pu = std::clamp(u + std::cos(angle) * radius * aspYX, 0.0f, 1.0f);
                    const float pv = std::clamp(v + std::sin(angle) * radius, 0.0f, 1.0f);
                    for (int c = 0; c < 2; ++c)
                        sum[c] += (k == 0 ? 2.0f : 1.0f) * test::sampleBilinear(phys, kFieldWidth, kHeight, pu, pv, 2 + c);
                }
                for (int c = 0; c < 2; ++c)
                    worst = std::max(worst, std::fabs(test::texel(out, kFieldWidth, x, y, c) - sum[c] / 10.0f));
                // The output's third and fourth channels must be exactly 0 and 1, whatever the
                // input held.
                ASSERT_EQ(test::texel(out, kFieldWidth, x, y, 2), 0.0f);
                ASSERT_EQ(test::texel(out, kFieldWidth, x, y, 3), 1.0f);
            }
        // Half floats around 0.05, and GL's filtering weights against the CPU's.
        EXPECT_LT(worst, 2e-4f);
    }
    prefilter.release();
    // Every GL error raised during the test, including by release, is collected; the expected
    // result is none.
    EXPECT_EQ(test::drainGLErrors(), "");
}
