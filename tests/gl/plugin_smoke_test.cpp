#include "support/gl_test_context.h"
#include "support/in_process_plugin.h"

#include <gtest/gtest.h>

using namespace orvo;

// A fresh instance with default settings turns an opaque keyed picture into gold and keeps the
// transparent surround transparent.
TEST(PluginSmoke, DefaultFrameDrawsGoldOnThePersonOnly) {
    ASSERT_TRUE(test::ensureGLContext());
    host::PluginInstance instance;
    ASSERT_TRUE(instance.instantiate(test::inProcessHost(), 64, 36));
    host::Image picture = test::solidImage(64, 36, 200, 180, 160, 0);
    for (int y = 8; y < 28; ++y)
        for (int x = 16; x < 48; ++x) {
            std::uint8_t* p = picture.pixel(x, y);
            p[0] = 200, p[1] = 180, p[2] = 160, p[3] = 255;
        }
    host::InputTexture input;
    ASSERT_TRUE(input.create(picture));
    host::HostFramebuffer output;
    ASSERT_TRUE(output.create(64, 36));
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(instance.setTime(frame / 60.0));
        ASSERT_EQ(instance.processFrame(input, output), ffgl::FF_SUCCESS);
    }
    host::Image result = output.read();
    const std::uint8_t* inside = result.pixel(32, 18);
    const std::uint8_t* outside = result.pixel(2, 2);
    EXPECT_EQ(inside[3], 255);
    EXPECT_GE(inside[0], inside[1]);
    EXPECT_GT(inside[1], inside[2]);
    EXPECT_EQ(outside[3], 0);
    EXPECT_EQ(test::drainGLErrors(), "");
}
