// The tools' effect-file module through plugMain: it reads the file named by ORVO_EFFECT_FILE
// whenever it makes an instance, and without a readable file it refuses instead of crashing.
#include "host/plugin_host.h"
#include "host/plugin_module.h"
#include "support/gl_test_context.h"
#include "support/loaded_module.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace orvo;

TEST(EffectFileModule, ReadsItsFileAtEveryInstantiationAndRefusesWithoutOne) {
    ASSERT_TRUE(test::ensureGLContext());
    const fs::path folder = fs::path(ORVO_TEST_OUTPUT_DIR) / "effect-file-module";
    fs::create_directories(folder);
    const fs::path effect = folder / "magenta.glsl";
    std::ofstream(effect) << "void main() {\n    fragColor = safePM(vec4(1.0, 0.0, 1.0, 1.0));\n}\n";

    host::PluginModule module;
    ASSERT_TRUE(module.load(ORVO_EFFECT_FILE_MODULE)) << module.error();
    host::PluginHost plugin(module.plugMain());
    {
        test::ScopedEnv none;
        none.unset("ORVO_EFFECT_FILE");
        EXPECT_FALSE(plugin.initialise()) << "no file named";
    }
    test::ScopedEnv named;
    named.set("ORVO_EFFECT_FILE", effect.string());
    ASSERT_TRUE(plugin.initialise());
    host::PluginInfo info;
    ASSERT_TRUE(plugin.readInfo(&info));
    EXPECT_EQ(info.name, "Orvo Effect File");
    ASSERT_NE(info.findParameter("Amount"), nullptr);
    EXPECT_NE(info.findParameter("Render_Scale"), nullptr) << "the framework's block follows";

    host::InputTexture input;
    host::HostFramebuffer output;
    ASSERT_TRUE(input.create(test::performerImage(64, 36)));
    ASSERT_TRUE(output.create(64, 36));
    host::PluginInstance first;
    ASSERT_TRUE(first.instantiate(plugin, 64, 36));
    {
        test::ScopedEnv missing;
        missing.set("ORVO_EFFECT_FILE", (folder / "missing.glsl").string());
        host::PluginInstance second;
        EXPECT_FALSE(second.instantiate(plugin, 64, 36)) << "the file is gone";
    }
    ASSERT_EQ(first.processFrame(input, output), ffgl::FF_SUCCESS) << "the first instance runs on";
    const host::Image frame = output.read();
    const std::uint8_t* centre = frame.pixel(32, 18);
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[1], 0);
    EXPECT_EQ(centre[2], 255);
    EXPECT_EQ(test::drainGLErrors(), "");
    first.deinstantiate();
    input.release();
    output.release();
    EXPECT_TRUE(plugin.deinitialise());
}

}  // namespace
