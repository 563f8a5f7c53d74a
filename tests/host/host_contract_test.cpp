// Everything a VJ host reads from and does with a module, through plugMain only: once for Orvo
// Gold's module and once for each packed effect of the module table.
#include "module_cases.h"
#include "support/gl_test_context.h"

#include "gl/gl_state_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace orvo;
using namespace ffgl;

bool ranged(std::uint32_t type) {
    return type == FF_TYPE_STANDARD || type == FF_TYPE_INTEGER || type == FF_TYPE_XPOS || type == FF_TYPE_YPOS ||
           (type >= FF_TYPE_HUE && type <= FF_TYPE_ALPHA);
}

class HostContract : public ::testing::TestWithParam<test::ModuleCase> {
protected:
    void SetUp() override {
        loaded_ = test::loadedModule(GetParam().path);
        ASSERT_NE(loaded_, nullptr);
    }
    const test::LoadedModule* loaded_ = nullptr;
};

TEST_P(HostContract, OnlyTheVersionTwoInitialiseIsAccepted) {
    EXPECT_EQ(loaded_->host.callValue(FF_INITIALISE_V1, 0), FF_FAIL);
    EXPECT_EQ(loaded_->host.callValue(FF_INITIALISE_V2, 0), FF_SUCCESS);
}

TEST_P(HostContract, InfoExtendedInfoAndCapabilities) {
    const test::ModuleCase& expected = GetParam();
    const host::PluginInfo& info = loaded_->info;
    EXPECT_EQ(info.pluginType, FF_EFFECT);
    EXPECT_EQ(info.uniqueId, expected.uniqueId);
    EXPECT_EQ(info.name, expected.name);
    EXPECT_EQ(info.apiMajor, 2u);
    EXPECT_EQ(info.apiMinor, 1u);
    EXPECT_EQ(info.versionMajor, expected.versionMajor);
    EXPECT_EQ(info.versionMinor, expected.versionMinor);
    EXPECT_EQ(info.description, expected.description);
    EXPECT_TRUE(info.supportsSetTime);
    EXPECT_EQ(info.minInputs, 1u);
    EXPECT_EQ(info.maxInputs, 1u);

    // The raw record: the name field is NUL-padded after its characters.
    const auto* raw = static_cast<const PluginInfoStruct*>(loaded_->host.callForPointer(FF_GET_INFO, host::mixedValue(0)));
    ASSERT_FALSE(host::isFailPointer(raw));
    EXPECT_EQ(std::memcmp(raw->PluginUniqueID, expected.uniqueId.data(), 4), 0);
    EXPECT_EQ(std::string(raw->PluginName, expected.name.size()), expected.name);
    if (expected.name.size() < 16) {
        EXPECT_EQ(raw->PluginName[expected.name.size()], '\0');
    }
}

TEST_P(HostContract, ParametersAsAHostListsThem) {
    const auto& expected = GetParam().parameters;
    const auto& actual = loaded_->info.parameters;
    ASSERT_EQ(loaded_->host.callValue(FF_GET_NUM_PARAMETERS, 0), expected.size());
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const test::ExpectedParameter& e = expected[i];
        const host::ParameterInfo& a = actual[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(a.name, e.name);
        EXPECT_EQ(a.displayName, e.displayName);
        EXPECT_EQ(a.type, e.type);
        EXPECT_NEAR(a.defaultValue, e.defaultValue, 1e-5f);
        if (ranged(e.type)) {
            EXPECT_FLOAT_EQ(a.minimum, e.minimum);
            EXPECT_FLOAT_EQ(a.maximum, e.maximum);
        } else if (e.type == FF_TYPE_OPTION) {
            EXPECT_EQ(a.elementCount, e.labels.size());
            EXPECT_EQ(a.optionLabels, e.labels);
            for (size_t v = 0; v < a.optionValues.size(); ++v) EXPECT_EQ(a.optionValues[v], static_cast<float>(v));
        }
    }
}

// An instance from creation to deletion, as a host drives it, with frames into the host's own
// framebuffer from an input texture larger than its picture (the plugin must honour maxUV).
TEST_P(HostContract, InstanceLifecycleWithFramesIntoTheHostFramebuffer) {
    host::PluginInstance instance;
    ASSERT_TRUE(instance.instantiate(loaded_->host, 64, 36));

    for (const host::ParameterInfo& p : loaded_->info.parameters)
        EXPECT_EQ(instance.parameter(p.index), p.defaultValue) << p.name << " starts at its default";

    // Raw values in the reported range cross unchanged.
    for (const auto& [name, value] : GetParam().sets) {
        const std::uint32_t index = test::moduleParameter(*loaded_, name.c_str());
        EXPECT_TRUE(instance.setParameter(index, value)) << name;
        EXPECT_EQ(instance.parameter(index), value) << name;
        EXPECT_EQ(instance.parameterBits(index), floatBits(value)) << name;
        EXPECT_TRUE(instance.setParameter(index, loaded_->info.parameters[index].defaultValue));
    }
    if (loaded_->info.findParameter("Material")) {  // no debris for the check below
        ASSERT_TRUE(instance.setParameter(test::moduleParameter(*loaded_, "Material"), 0));
    }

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
    EXPECT_EQ(GetParam().checkFrame(picture, frame), "");

    EXPECT_TRUE(instance.deinstantiate());
    EXPECT_TRUE(loaded_->host.deinitialise());
    EXPECT_TRUE(loaded_->host.initialise());  // the library is usable again afterwards
}

// The host's GL state is as it was after every frame: its framebuffer, viewport and clear colour
// (the rest of the state a host hands over is the default state, which the other tests use).
TEST_P(HostContract, FramesLeaveTheHostGLStateAsTheyFoundIt) {
    host::PluginInstance instance;
    ASSERT_TRUE(instance.instantiate(loaded_->host, 64, 36));
    const host::Image picture = test::performerImage(64, 36);
    host::InputTexture input;
    host::HostFramebuffer output;
    ASSERT_TRUE(input.create(picture) && output.create(64, 36));
    const FFGLTextureStruct texture = input.record();
    const FFGLTextureStruct* textures[1] = {&texture};
    for (int i = 0; i < 3; ++i) {
        output.bind();
        glViewport(3, 2, 50, 30);
        glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
        const GLStateSnapshot before = GLStateSnapshot::capture();
        ProcessOpenGLStruct frame{1, const_cast<FFGLTextureStruct**>(textures), output.framebuffer()};
        instance.setTime(i / 30.0);
        ASSERT_EQ(instance.process(frame), FF_SUCCESS);
        EXPECT_EQ(GLStateSnapshot::capture().differenceFrom(before), "") << "frame " << i;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    EXPECT_EQ(test::drainGLErrors(), "");
    EXPECT_TRUE(instance.deinstantiate());
}

INSTANTIATE_TEST_SUITE_P(Modules, HostContract, ::testing::ValuesIn(test::moduleCases()),
                         [](const auto& info) { return test::moduleCaseName(info.param); });

}  // namespace
