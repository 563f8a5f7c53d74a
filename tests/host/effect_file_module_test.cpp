// The tools' effect-file module through plugMain: it reads the file named by ORVO_EFFECT_FILE
// whenever it makes an object, turns the declared inputs into parameters and uniforms, and
// without a readable file, or with a header fault, it refuses instead of crashing.
#include "host/plugin_host.h"
#include "host/plugin_module.h"
#include "support/gl_test_context.h"
#include "support/loaded_module.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace {

namespace fs = std::filesystem;
using namespace orvo;

// Each quarter of the picture shows some declared uniforms as colours.
const char* const kEveryKind = R"(/*{
    "PLUGIN_NAME": "Every Kind",
    "INPUTS": [
        {"NAME": "level", "LABEL": "Level", "TYPE": "float", "DEFAULT": 0.5, "MIN": 0.0, "MAX": 2.0},
        {"NAME": "on", "TYPE": "bool", "DEFAULT": true},
        {"NAME": "pick", "TYPE": "long", "VALUES": [10, 20, 30], "LABELS": ["Ten", "Twenty", "Thirty"], "DEFAULT": 20},
        {"NAME": "tint", "TYPE": "color", "DEFAULT": [1.0, 0.0, 0.0, 1.0]},
        {"NAME": "at", "TYPE": "point2D", "DEFAULT": [0.25, 0.75]},
        {"NAME": "hit", "TYPE": "event"}
    ]
}*/
void main() {
    vec2 uv = i_uv / maxUV;
    if (uv.x < 0.25) fragColor = vec4(level * 0.5, on ? 1.0 : 0.0, float(pick) / 100.0, 1.0);
    else if (uv.x < 0.5) fragColor = vec4(tint.rgb * tint.a, tint.a);
    else if (uv.x < 0.75) fragColor = vec4(at, 0.0, 1.0);
    else fragColor = vec4(hit ? 1.0 : 0.0, 0.0, 0.0, 1.0);
}
)";

std::mutex g_logMutex;
std::string g_log;
// Appends every message the module logs to g_log under the mutex and skips null messages.
void FFGL_CALL collectLog(const char* message) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (message) g_log += message;
}

class EffectFileModule : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::ensureGLContext());
        folder_ = fs::path(ORVO_TEST_OUTPUT_DIR) / "effect-file-module";
        fs::create_directories(folder_);
        // Loads the effect-file module and hands it collectLog, so the header errors it reports
        // can be checked later.
        ASSERT_TRUE(module_.load(ORVO_EFFECT_FILE_MODULE)) << module_.error();
        module_.setLogCallback()(collectLog);
        plugin_ = host::PluginHost(module_.plugMain());
    }
    // Writes the text into the test's folder and returns the path, ready to put into
    // ORVO_EFFECT_FILE.
    std::string write(const char* name, const std::string& text) {
        const fs::path path = folder_ / name;
        std::ofstream(path) << text;
        return path.string();
    }
    // The colour at the middle of quarter q (0..3) of a 64x16 frame.
    std::array<int, 4> quarter(const host::Image& frame, int q) {
        // x = q * 16 + 8 is the centre of a 16-pixel-wide quarter, and row 8 is the middle of 16
        // rows.
        const std::uint8_t* p = frame.pixel(q * 16 + 8, 8);
        return {p[0], p[1], p[2], p[3]};
    }

    fs::path folder_;
    host::PluginModule module_;
    host::PluginHost plugin_;
};

TEST_F(EffectFileModule, DeclaredInputsBecomeParametersAndUniforms) {
    test::ScopedEnv named;
    named.set("ORVO_EFFECT_FILE", write("every.glsl", kEveryKind));
    ASSERT_TRUE(plugin_.initialise());
    host::PluginInfo info;
    ASSERT_TRUE(plugin_.readInfo(&info));
    EXPECT_EQ(info.name, "Orvo Effect File");
    // A color input becomes four parameters (hue, saturation, brightness and alpha) and a point2D
    // becomes two. The framework's parameters start right after the declared ones.
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {
        {"level", ffgl::FF_TYPE_STANDARD},  {"on", ffgl::FF_TYPE_BOOLEAN},
        {"pick", ffgl::FF_TYPE_OPTION},     {"tint", ffgl::FF_TYPE_HUE},
        {"tint_saturation", ffgl::FF_TYPE_SATURATION}, {"tint_brightness", ffgl::FF_TYPE_BRIGHTNESS},
        {"tint_alpha", ffgl::FF_TYPE_ALPHA}, {"at_x", ffgl::FF_TYPE_XPOS},
        {"at_y", ffgl::FF_TYPE_YPOS},       {"hit", ffgl::FF_TYPE_EVENT},
        {"Motion_Mode", ffgl::FF_TYPE_OPTION}};  // the framework's block follows
    ASSERT_GE(info.parameters.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(info.parameters[i].name, expected[i].first);
        EXPECT_EQ(info.parameters[i].type, expected[i].second) << expected[i].first;
    }
    EXPECT_EQ(info.parameters[2].optionLabels, (std::vector<std::string>{"Ten", "Twenty", "Thirty"}));
    // The declared default 20 is the second value in VALUES, so the host sees index 1.
    EXPECT_FLOAT_EQ(info.parameters[2].defaultValue, 1.0f) << "the host's value is the label's index";
    EXPECT_FLOAT_EQ(info.parameters[0].maximum, 2.0f);

    host::InputTexture input;
    host::HostFramebuffer output;
    ASSERT_TRUE(input.create(test::performerImage(64, 16)) && output.create(64, 16));
    host::PluginInstance instance;
    ASSERT_TRUE(instance.instantiate(plugin_, 64, 16));
    EXPECT_EQ(plugin_.displayName(instance.handle(), 0), "Level");
    // A LABEL is shown as the display name. A generated part of a colour gets the input's name and
    // the part's name.
    EXPECT_EQ(plugin_.displayName(instance.handle(), 4), "tint Saturation");
    const host::ParameterInfo* material = info.findParameter("Material");
    ASSERT_NE(material, nullptr);
    // Material 0 keeps debris from covering the quarters that are sampled.
    instance.setParameter(material->index, 0);  // no debris over the quarters
    auto frame = [&] {
        EXPECT_EQ(instance.processFrame(input, output), ffgl::FF_SUCCESS);
        return output.read();
    };
    host::Image f = frame();
    auto near = [](std::array<int, 4> got, std::array<int, 4> want) {
        for (int c = 0; c < 4; ++c)
            if (std::abs(got[c] - want[c]) > 2) return false;
        return true;
    };
    // level 0.5 * 0.5 = 0.25 gives 64, on gives 255, and pick 20 / 100 = 0.2 gives 51.
    EXPECT_TRUE(near(quarter(f, 0), {64, 255, 51, 255})) << "level 0.5, on, pick 20";
    EXPECT_TRUE(near(quarter(f, 1), {255, 0, 0, 255})) << "tint red";
    // (0.25, 0.75) gives 64 and 191.
    EXPECT_TRUE(near(quarter(f, 2), {64, 191, 0, 255})) << "at (0.25, 0.75)";
    EXPECT_TRUE(near(quarter(f, 3), {0, 0, 0, 255})) << "no press yet";

    // Level 2 gives 2 * 0.5 = 1, that is 255; option index 2 picks 30, giving 0.3, that is 77.
    instance.setParameter(0, 2.0f);
    instance.setParameter(1, 0.0f);
    instance.setParameter(2, 2.0f);   // "Thirty"
    instance.setParameter(3, 1.0f / 3.0f);  // hue: green
    // The shader premultiplies the tint, so green at alpha 0.5 reads as 128 in green and 128 in
    // alpha.
    instance.setParameter(6, 0.5f);   // alpha
    instance.setParameter(7, 1.0f);
    instance.setParameter(8, 0.0f);
    instance.setParameter(9, 1.0f);  // a press released before the next frame still shows once
    instance.setParameter(9, 0.0f);
    f = frame();
    EXPECT_TRUE(near(quarter(f, 0), {255, 0, 77, 255}));
    EXPECT_TRUE(near(quarter(f, 1), {0, 128, 0, 128})) << "tint green at half alpha";
    EXPECT_TRUE(near(quarter(f, 2), {255, 0, 0, 255}));
    EXPECT_TRUE(near(quarter(f, 3), {255, 0, 0, 255})) << "the press";
    f = frame();
    // An event is true for one frame only.
    EXPECT_TRUE(near(quarter(f, 3), {0, 0, 0, 255})) << "true for one frame only";
    instance.setParameter(9, 1.0f);  // a host that never sends the release can press again
    f = frame();
    EXPECT_TRUE(near(quarter(f, 3), {255, 0, 0, 255}));
    EXPECT_EQ(test::drainGLErrors(), "");
    instance.deinstantiate();
    EXPECT_TRUE(plugin_.deinitialise());
}

TEST_F(EffectFileModule, ReadsItsFileAtEveryInstantiationAndRefusesWithoutOneOrWithAHeaderFault) {
    {
        test::ScopedEnv none;
        none.unset("ORVO_EFFECT_FILE");
        // Without ORVO_EFFECT_FILE the module refuses to initialise.
        EXPECT_FALSE(plugin_.initialise()) << "no file named";
    }
    {
        test::ScopedEnv bad;
        bad.set("ORVO_EFFECT_FILE", write("bad.glsl", "/*{\"INPUTS\": [{\"NAME\": \"Debris\", \"TYPE\": \"float\"}]}*/\nvoid main() {}\n"));
        g_log.clear();
        EXPECT_FALSE(plugin_.initialise()) << "a name of the framework's";
        EXPECT_NE(g_log.find("bad.glsl:1:16: error: INPUTS[0].NAME: \"Debris\" clashes"), std::string::npos) << g_log;
    }
    test::ScopedEnv named;
    named.set("ORVO_EFFECT_FILE", write("magenta.glsl", "void main() {\n    fragColor = safePM(vec4(1.0, 0.0, 1.0, 1.0));\n}\n"));
    ASSERT_TRUE(plugin_.initialise());
    host::InputTexture input;
    host::HostFramebuffer output;
    ASSERT_TRUE(input.create(test::performerImage(64, 36)));
    ASSERT_TRUE(output.create(64, 36));
    host::PluginInstance first;
    ASSERT_TRUE(first.instantiate(plugin_, 64, 36));
    {
        test::ScopedEnv missing;
        missing.set("ORVO_EFFECT_FILE", (folder_ / "missing.glsl").string());
        host::PluginInstance second;
        // The file is read again at each instantiation, so a missing file fails the second
        // instance.
        EXPECT_FALSE(second.instantiate(plugin_, 64, 36)) << "the file is gone";
    }
    // The first instance keeps the program it built and goes on drawing magenta.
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
    EXPECT_TRUE(plugin_.deinitialise());
}

}  // namespace
