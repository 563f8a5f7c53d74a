// OrvoGold.dll in a Windows process, driven only through plugMain as a VJ host drives it:
// information, instantiation, frames into the host's framebuffer, the host's GL state, resize
// and deinstantiation.
#include "dll_fixture.h"

#include "gl/gl_state_check.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

namespace {

using namespace orvo;
using namespace ffgl;

TEST(WindowsHost, PluginInformationAsAHostReadsIt) {
    const wintest::LoadedDll* loaded = wintest::loadedDll();
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded->session.module().setLogCallback(), nullptr) << "SetLogCallback is exported";
    const host::PluginInfo& info = loaded->info;
    EXPECT_EQ(info.pluginType, FF_EFFECT);
    EXPECT_EQ(info.uniqueId, "7K21");
    EXPECT_EQ(info.name, "Orvo Gold");
    EXPECT_EQ(info.apiMajor, 2u);
    EXPECT_EQ(info.apiMinor, 1u);
    EXPECT_EQ(info.versionMajor, 1u);
    EXPECT_EQ(info.versionMinor, 0u);
    EXPECT_EQ(info.minInputs, 1u);
    EXPECT_EQ(info.maxInputs, 1u);
    EXPECT_TRUE(info.supportsSetTime);
    ASSERT_EQ(info.parameters.size(), 24u);
    // The ten Gold parameters come first, the framework's fourteen after them.
    EXPECT_EQ(info.parameters.front().name, "Relief");
    EXPECT_EQ(info.parameters[9].name, "Mix");
    EXPECT_EQ(info.parameters[10].name, "Motion_Mode");
    EXPECT_EQ(info.parameters.back().name, "Render_Scale");
    const host::ParameterInfo* scale = info.findParameter("Render_Scale");
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->displayName, "Render Scale");
    EXPECT_EQ(scale->optionLabels, (std::vector<std::string>{"Auto", "Full", "75%", "50%"}));
}

// Full size draws straight into the host framebuffer; 50% goes through the shared render-scale
// target and the blit, whose linear stretch softens the border by a texel of the target.
TEST(WindowsHost, FramesTurnThePerformerIntoGoldAtEveryRenderScale) {
    const wintest::LoadedDll* loaded = wintest::loadedDll();
    ASSERT_NE(loaded, nullptr);
    const struct {
        const char* scale;
        int edge;
    } cases[] = {{"Full", 2}, {"50%", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        wintest::Layer layer;
        ASSERT_TRUE(layer.create(*loaded, 64, 36));
        ASSERT_TRUE(layer.setOption(*loaded, "Render_Scale", c.scale));
        ASSERT_TRUE(layer.render(3));
        EXPECT_TRUE(wintest::isGold(layer.gold(c.edge)));
        EXPECT_EQ(wintest::glErrors(), "");
    }
}

// The plugin runs inside the host's context. As FFGL hosts do, the host hands it the default
// state apart from its framebuffer and viewport (here not the whole target), plus a texture of
// its own on a unit the effect never uses; all of it is as it was when the frame returns.
TEST(WindowsHost, HostGLStateIsAsBeforeTheFrame) {
    const wintest::LoadedDll* loaded = wintest::loadedDll();
    ASSERT_NE(loaded, nullptr);
    wintest::Layer layer;
    ASSERT_TRUE(layer.create(*loaded, 64, 36));
    ASSERT_TRUE(layer.setOption(*loaded, "Render_Scale", "50%"));  // the blit runs too

    GLuint hostTexture = 0;
    glGenTextures(1, &hostTexture);
    glActiveTexture(GL_TEXTURE13);
    glBindTexture(GL_TEXTURE_2D, hostTexture);
    glActiveTexture(GL_TEXTURE0);
    const wintest::FrameRecord record(layer.input, layer.output);
    for (int i = 0; i < 3; ++i) {
        glBindFramebuffer(GL_FRAMEBUFFER, layer.output.framebuffer());
        glViewport(3, 2, 50, 30);
        ASSERT_TRUE(layer.instance.setTime(i / 60.0));
        const GLStateSnapshot before = GLStateSnapshot::capture();
        ASSERT_EQ(layer.instance.process(record.frame), FF_SUCCESS);
        EXPECT_EQ(GLStateSnapshot::capture().differenceFrom(before), "") << "frame " << i;
    }
    EXPECT_EQ(wintest::glErrors(), "");

    glActiveTexture(GL_TEXTURE13);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(1, &hostTexture);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

TEST(WindowsHost, ResizeFollowsTheNewViewport) {
    const wintest::LoadedDll* loaded = wintest::loadedDll();
    ASSERT_NE(loaded, nullptr);
    wintest::Layer layer;
    ASSERT_TRUE(layer.create(*loaded, 64, 36));
    ASSERT_TRUE(layer.render(2));
    ASSERT_TRUE(layer.resize(96, 72));  // a new aspect: the field targets follow it
    ASSERT_TRUE(layer.render(3, 1.0));
    EXPECT_TRUE(wintest::isGold(layer.gold()));
    EXPECT_EQ(wintest::glErrors(), "");
}

// After deinstantiation the handle is dead: the module answers FF_FAIL instead of touching freed
// memory, and a new instance works as the first did.
TEST(WindowsHost, DeinstantiatedHandlesAreRefused) {
    const wintest::LoadedDll* loaded = wintest::loadedDll();
    ASSERT_NE(loaded, nullptr);
    wintest::Layer layer;
    ASSERT_TRUE(layer.create(*loaded, 64, 36));
    ASSERT_TRUE(layer.render(1));
    const FFInstanceID stale = layer.instance.handle();
    EXPECT_TRUE(layer.instance.deinstantiate());

    const wintest::FrameRecord record(layer.input, layer.output);
    layer.output.bind();
    EXPECT_EQ(loaded->host.callPointer(FF_PROCESS_OPENGL, &record.frame, stale), FF_FAIL);
    EXPECT_EQ(loaded->host.callValue(FF_DEINSTANTIATE_GL, 0, stale), FF_FAIL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    wintest::Layer again;
    ASSERT_TRUE(again.create(*loaded, 64, 36));
    ASSERT_TRUE(again.render(2));
    EXPECT_TRUE(wintest::isGold(again.gold()));
    EXPECT_TRUE(again.instance.deinstantiate());
    EXPECT_EQ(wintest::glErrors(), "");
}

}  // namespace
