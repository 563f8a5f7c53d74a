// Everything a VJ host reads from and does with the module, through plugMain only.
#include "support/gl_test_context.h"
#include "support/loaded_module.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace orvo;
using namespace ffgl;

struct ExpectedParameter {
    const char* name;
    const char* displayName;
    FFUInt32 type;
    float defaultValue;
    float minimum, maximum;  // float parameters only
    std::vector<std::string> labels;
};

const std::vector<ExpectedParameter>& expectedParameters() {
    static const std::vector<ExpectedParameter> table = {
        {"Relief", "Relief", FF_TYPE_STANDARD, 0.5f, 0, 1, {}},
        {"Smooth", "Smooth", FF_TYPE_STANDARD, 0.6f, 0, 1, {}},
        {"Bands", "Bands", FF_TYPE_STANDARD, 5.0f, 1, 20, {}},
        {"Contrast", "Contrast", FF_TYPE_STANDARD, 0.6f, 0, 1, {}},
        {"Flow", "Flow", FF_TYPE_STANDARD, 0.3f, 0, 3, {}},
        {"Hue", "Hue", FF_TYPE_STANDARD, 0.12f, 0, 1, {}},
        {"Rim_3D", "Rim 3D", FF_TYPE_STANDARD, 0.0f, 0, 1, {}},
        {"Luma_Gate", "Luma Gate", FF_TYPE_STANDARD, 0.1f, 0, 1, {}},
        {"Volume_3D", "Volume 3D", FF_TYPE_STANDARD, 0.0f, 0, 1, {}},
        {"Mix", "Mix", FF_TYPE_STANDARD, 1.0f, 0, 1, {}},
        {"Motion_Mode", "Motion Mode", FF_TYPE_OPTION, 0, 0, 0, {"No Motion", "Motion"}},
        {"Motion", "Motion", FF_TYPE_STANDARD, 1.0f, 0, 1, {}},
        {"Motion_Sens", "Motion Sens", FF_TYPE_STANDARD, 0.6f, 0, 1, {}},
        {"Motion_Decay", "Motion Decay", FF_TYPE_STANDARD, 0.92f, 0, 0.99f, {}},
        {"Debris", "Debris", FF_TYPE_STANDARD, 0.35f, 0, 1, {}},
        {"Collide", "Collide", FF_TYPE_STANDARD, 1.0f, 0, 1, {}},
        {"Ground", "Ground", FF_TYPE_STANDARD, 1.0f, 0, 1, {}},
        {"Material", "Material", FF_TYPE_OPTION, 0, 0, 0,
         {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light", "Sparks",
          "Sand Dust", "Digital"}},
        {"Edge_Smooth", "Edge Smooth", FF_TYPE_STANDARD, 0.8f, 0, 1, {}},
        {"Inertia", "Inertia", FF_TYPE_STANDARD, 1.0f, 0, 2, {}},
        {"Scope", "Scope", FF_TYPE_OPTION, 1, 0, 0, {"Full Frame", "Person"}},
        {"Mask_Source", "Mask Source", FF_TYPE_OPTION, 0, 0, 0, {"Alpha (OrvoAlpha)", "Luma Key"}},
        {"Luma_Key", "Luma Key", FF_TYPE_STANDARD, 0.12f, 0, 1, {}},
        {"Render_Scale", "Render Scale", FF_TYPE_OPTION, 0, 0, 0, {"Auto", "Full", "75%", "50%"}},
    };
    return table;
}

TEST(HostContract, OnlyTheVersionTwoInitialiseIsAccepted) {
    const test::LoadedModule* loaded = test::loadedModule();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->host.callValue(FF_INITIALISE_V1, 0), FF_FAIL);
    EXPECT_EQ(loaded->host.callValue(FF_INITIALISE_V2, 0), FF_SUCCESS);
}

TEST(HostContract, InfoExtendedInfoAndCapabilities) {
    const test::LoadedModule* loaded = test::loadedModule();
    ASSERT_NE(loaded, nullptr);
    const host::PluginInfo& info = loaded->info;
    EXPECT_EQ(info.pluginType, FF_EFFECT);
    EXPECT_EQ(info.uniqueId, "7K21");
    EXPECT_EQ(info.name, "Orvo Gold");
    EXPECT_EQ(info.apiMajor, 2u);
    EXPECT_EQ(info.apiMinor, 1u);
    EXPECT_EQ(info.versionMajor, 1u);
    EXPECT_EQ(info.versionMinor, 0u);
    EXPECT_EQ(info.description, "");
    EXPECT_EQ(info.about, "");
    EXPECT_TRUE(info.supportsSetTime);
    EXPECT_EQ(info.minInputs, 1u);
    EXPECT_EQ(info.maxInputs, 1u);

    // The raw record: the name field is NUL-padded after its nine characters.
    const auto* raw = static_cast<const PluginInfoStruct*>(loaded->host.callForPointer(FF_GET_INFO, host::mixedValue(0)));
    ASSERT_FALSE(host::isFailPointer(raw));
    EXPECT_EQ(std::memcmp(raw->PluginUniqueID, "7K21", 4), 0);
    EXPECT_EQ(std::string(raw->PluginName, 9), "Orvo Gold");
    EXPECT_EQ(raw->PluginName[9], '\0');
}

TEST(HostContract, TwentyFourParametersAsAHostListsThem) {
    const test::LoadedModule* loaded = test::loadedModule();
    ASSERT_NE(loaded, nullptr);
    const auto& expected = expectedParameters();
    const auto& actual = loaded->info.parameters;
    ASSERT_EQ(loaded->host.callValue(FF_GET_NUM_PARAMETERS, 0), 24u);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const ExpectedParameter& e = expected[i];
        const host::ParameterInfo& a = actual[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(a.name, e.name);
        EXPECT_EQ(a.displayName, e.displayName);
        EXPECT_EQ(a.type, e.type);
        EXPECT_FLOAT_EQ(a.defaultValue, e.defaultValue);
        if (e.type == FF_TYPE_STANDARD) {
            EXPECT_FLOAT_EQ(a.minimum, e.minimum);
            EXPECT_FLOAT_EQ(a.maximum, e.maximum);
        } else {
            EXPECT_EQ(a.elementCount, e.labels.size());
            EXPECT_EQ(a.optionLabels, e.labels);
            for (size_t v = 0; v < a.optionValues.size(); ++v) EXPECT_EQ(a.optionValues[v], static_cast<float>(v));
        }
    }
}

// An instance from creation to deletion, as a host drives it, with frames into the host's own
// framebuffer from an input texture larger than its picture (the plugin must honour maxUV).
TEST(HostContract, InstanceLifecycleWithFramesIntoTheHostFramebuffer) {
    const test::LoadedModule* loaded = test::loadedModule();
    ASSERT_NE(loaded, nullptr);
    host::PluginInstance instance;
    ASSERT_TRUE(instance.instantiate(loaded->host, 64, 36));

    for (const host::ParameterInfo& p : loaded->info.parameters)
        EXPECT_EQ(instance.parameter(p.index), p.defaultValue) << p.name << " starts at its default";

    // Raw values in the reported range cross unchanged.
    const struct {
        const char* name;
        float value;
    } sets[] = {{"Bands", 12.5f}, {"Flow", 2.75f}, {"Inertia", 1.5f}, {"Material", 6}, {"Render_Scale", 1}};
    for (const auto& set : sets) {
        const std::uint32_t index = test::moduleParameter(set.name);
        EXPECT_TRUE(instance.setParameter(index, set.value)) << set.name;
        EXPECT_EQ(instance.parameter(index), set.value) << set.name;
        EXPECT_EQ(instance.parameterBits(index), floatBits(set.value)) << set.name;
    }
    ASSERT_TRUE(instance.setParameter(test::moduleParameter("Material"), 0));  // no debris for the check below

    EXPECT_TRUE(instance.setTime(0.0));
    EXPECT_TRUE(instance.setBeatInfo(128.0f, 0.25f));
    constexpr int kWidth = 96, kHeight = 54;
    EXPECT_TRUE(instance.resize(kWidth, kHeight));

    const host::Image picture = test::performerImage(kWidth, kHeight);
    host::InputTexture input;
    ASSERT_TRUE(input.create(picture, 128, 64, {255, 0, 255, 255}));  // opaque magenta beyond the picture
    host::HostFramebuffer output;
    ASSERT_TRUE(output.create(kWidth, kHeight));
    host::Image frame;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(instance.setTime(i / 30.0));
        ASSERT_EQ(instance.processFrame(input, output), FF_SUCCESS) << "frame " << i;
        frame = output.read();
    }
    EXPECT_EQ(test::drainGLErrors(), "");

    // Gold where the performer is, nothing around it (the magenta padding never shows).
    int inside = 0, warm = 0, bright = 0, leaks = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = frame.pixel(x, y);
            const int region = test::performerRegion(kWidth, kHeight, x, y);
            if (region > 0) {
                ++inside;
                if (p[0] >= p[1] && p[1] >= p[2] && p[0] > p[2]) ++warm;
                if (p[0] > 150) ++bright;
            } else if (region < 0 && p[3] > 8) {
                ++leaks;
            }
        }
    EXPECT_GT(warm, inside * 3 / 4) << "the performer is gold";
    EXPECT_GT(bright, 0) << "some of the gold is bright";
    EXPECT_EQ(leaks, 0) << "pixels outside the performer have alpha";

    EXPECT_TRUE(instance.deinstantiate());
    EXPECT_TRUE(loaded->host.deinitialise());
    EXPECT_TRUE(loaded->host.initialise());  // the library is usable again afterwards
}

}  // namespace
