#include "support/gl_test_context.h"
#include "support/in_process_plugin.h"

#include <gtest/gtest.h>

using namespace orvo;

// A fresh instance with default settings turns an opaque keyed picture into gold and keeps the
// transparent surround transparent. The person is blue, so a frame that hands its input back,
// anywhere on the person, is not gold.
TEST(PluginSmoke, DefaultFrameDrawsGoldOnThePersonOnly) {
    ASSERT_TRUE(test::ensureGLContext());
    constexpr int kWidth = 64, kHeight = 36;
    host::PluginInstance instance;
    ASSERT_TRUE(instance.instantiate(test::inProcessHost(), kWidth, kHeight));
    // The person: x 16..47, y 8..27 (rows from the top), opaque blue with a luma ramp.
    host::Image picture = test::solidImage(kWidth, kHeight, 200, 180, 160, 0);
    for (int y = 8; y < 28; ++y)
        for (int x = 16; x < 48; ++x) {
            std::uint8_t* p = picture.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(40 + x), p[1] = static_cast<std::uint8_t>(80 + x), p[2] = 220, p[3] = 255;
        }
    host::InputTexture input;
    ASSERT_TRUE(input.create(picture));
    host::HostFramebuffer output;
    ASSERT_TRUE(output.create(kWidth, kHeight));
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(instance.setTime(frame / 60.0));
        ASSERT_EQ(instance.processFrame(input, output), ffgl::FF_SUCCESS);
    }
    const host::Image result = output.read();
    // Pixels two or more inside the person's border must be opaque gold, light or dark with the
    // bands: red over green over blue, and red at least twice blue (the input's blue is more than
    // twice its red). Pixels four or more outside it must stay transparent. The border's own
    // pixels are left to the mask's blur.
    int inside = 0, gold = 0, outside = 0, clear = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = result.pixel(x, y);
            if (x >= 18 && x < 46 && y >= 10 && y < 26) {
                ++inside;
                gold += p[3] == 255 && p[0] >= p[1] && p[1] >= p[2] && p[0] >= 2 * p[2] && p[0] >= 16;
            } else if (x < 12 || x >= 52 || y < 4 || y >= 32) {
                ++outside;
                clear += p[3] == 0;
            }
        }
    EXPECT_EQ(gold, inside) << "pixels of the person drawn in gold";
    EXPECT_EQ(clear, outside) << "pixels around the person left transparent";
    EXPECT_EQ(test::drainGLErrors(), "");
}
