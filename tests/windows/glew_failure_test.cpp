// When glewInit fails, the instantiation fails, and so does every later one: the module does not
// try again. Run as a process of its own (ctest test windows_glew_failure) on a driver that
// reports OpenGL 1.0, which GLEW refuses; only a legacy context can be had there.
#include "windows_files.h"

#include "host/plugin_host.h"
#include "host/plugin_module.h"
#include "host/wgl_window.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace orvo;

// A plain wglCreateContext context, for the one test that cannot have 4.1.
class LegacyContext {
public:
    LegacyContext() {
        std::string error;
        window_ = host::createGLWindow(&error);
        HDC dc = window_ ? GetDC(window_) : nullptr;
        context_ = dc ? wglCreateContext(dc) : nullptr;
        if (context_ && !wglMakeCurrent(dc, context_)) {
            wglDeleteContext(context_);
            context_ = nullptr;
        }
    }
    ~LegacyContext() {
        wglMakeCurrent(nullptr, nullptr);
        if (context_) wglDeleteContext(context_);
        if (window_) DestroyWindow(window_);
    }
    bool current() const { return context_ != nullptr; }

private:
    HWND window_ = nullptr;
    HGLRC context_ = nullptr;
};

TEST(GlewFailure, EveryInstantiationFailsOnceGlewInitFailed) {
    if (!std::getenv("ORVO_EXPECT_GLEW_FAILURE")) GTEST_SKIP() << "runs as ctest's windows_glew_failure";
    host::PluginModule module;
    ASSERT_TRUE(module.load(wintest::toUtf8(wintest::executableFolder() + L"OrvoGold.dll"))) << module.error();
    host::PluginHost plugin(module.plugMain());
    ASSERT_TRUE(plugin.initialise()) << "library-level calls need no GL";
    host::PluginInfo info;
    ASSERT_TRUE(plugin.readInfo(&info));
    EXPECT_EQ(info.name, "Orvo Gold");

    host::PluginInstance instance;
    EXPECT_FALSE(instance.instantiate(plugin, 64, 36)) << "no GL context current";

    LegacyContext context;
    ASSERT_TRUE(context.current());
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    ASSERT_EQ(std::strncmp(version, "1.0", 3), 0) << "the driver reports " << version;
    std::printf("GL_VERSION %s: glewInit in the module fails\n", version);
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_FALSE(instance.instantiate(plugin, 64, 36)) << "attempt " << attempt;
        EXPECT_FALSE(instance.valid());
    }
    EXPECT_TRUE(plugin.deinitialise());
}

}  // namespace
