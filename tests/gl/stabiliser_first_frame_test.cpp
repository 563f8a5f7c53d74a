#include "framework/fx_base.h"
#include "pipeline/field_passes.h"
#include "pipeline/input_stabiliser.h"
#include "support/gl_test_context.h"
#include "support/in_process_plugin.h"

#include <gtest/gtest.h>

using namespace orvo;

// Where the input's alpha has almost vanished, the stabiliser keeps the previous frame's colour,
// also on the first frame after its pair was made. That colour must be transparent black, not
// whatever the driver left in the new textures (which could even exceed the alpha).
TEST(InputStabiliserFirstFrame, FreshPairHoldsTransparentBlack) {
    ASSERT_TRUE(test::ensureGLContext());
    const int w = 48, h = 20;
    // Leave bright junk in memory the driver may hand out again for the stabiliser pair.
    for (int i = 0; i < 4; ++i) {
        GLuint junk = test::makeTextureRGBA8(w, h, std::vector<unsigned char>(w * h * 4, 255));
        glDeleteTextures(1, &junk);
    }
    host::PluginInstance instance;
    ASSERT_TRUE(instance.instantiate(test::inProcessHost(), w, h));
    // Opaque-looking colour at alpha 2/255: below the 0.02 where the new colour is trusted.
    host::Image picture = test::solidImage(w, h, 0, 0, 0, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = picture.pixel(x, y);
            p[0] = p[1] = p[2] = 2, p[3] = 2;
        }
    host::InputTexture input;
    ASSERT_TRUE(input.create(picture));
    host::HostFramebuffer output;
    ASSERT_TRUE(output.create(w, h));
    ASSERT_EQ(instance.processFrame(input, output), ffgl::FF_SUCCESS);

    FXBase* fx = test::pluginObject<FXBase>(instance);
    const PingPongPair& pair = fx->pipeline().fieldPasses().inputStabiliser().pair();
    ASSERT_TRUE(pair.allocated());
    const std::vector<float> written = test::readTextureFloat(pair.targets[pair.index].texture, w, h);
    const std::vector<float> untouched = test::readTextureFloat(pair.targets[pair.index ^ 1].texture, w, h);
    for (size_t i = 0; i < written.size(); i += 4) {
        ASSERT_EQ(untouched[i + 3], 0.0f) << "texel " << i / 4;
        ASSERT_EQ(untouched[i], 0.0f) << "texel " << i / 4;
        EXPECT_NEAR(written[i + 3], 2.0f / 255.0f, 0.5f / 255.0f);
        EXPECT_EQ(written[i], 0.0f) << "texel " << i / 4;  // black: no colour from before
    }
}
