// wglGetCurrentContext keys the program cache and the shared-target pool: a second GL context
// in the same process gets programs and targets of its own, and the first keeps working.
#include "dll_fixture.h"

#include "platform/platform.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

namespace {

using namespace orvo;

TEST(WglContext, PlatformReportsTheWglContextOfTheCallingThread) {
    host::HeadlessContext* main = wintest::mainContext();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(platform::currentGLContext(), static_cast<platform::ContextHandle>(wglGetCurrentContext()));
    EXPECT_EQ(platform::currentGLContext(), main->handle());

    platform::ContextHandle onOtherThread = main->handle();
    std::thread([&] { onOtherThread = platform::currentGLContext(); }).join();
    EXPECT_EQ(onOtherThread, nullptr) << "a thread without a current context has none";

    host::HeadlessContext second;
    ASSERT_TRUE(second.create()) << second.error();
    EXPECT_EQ(platform::currentGLContext(), second.handle());
    EXPECT_NE(second.handle(), main->handle());
    second.destroy();
    EXPECT_EQ(platform::currentGLContext(), nullptr);
}

// At 50% the main pass goes through the pool's shared target, whose stretch softens the
// performer's border: an edge of 4 pixels counts on neither side.
TEST(WglContext, EachContextGetsItsOwnProgramsAndTargets) {
    const wintest::LoadedDll* loaded = wintest::loadedDll();
    ASSERT_NE(loaded, nullptr);
    wintest::Layer first;
    ASSERT_TRUE(first.create(*loaded, 64, 36));
    ASSERT_TRUE(first.setOption(*loaded, "Render_Scale", "50%"));
    ASSERT_TRUE(first.render(2));

    {
        host::HeadlessContext second;  // shares no objects with the main context
        ASSERT_TRUE(second.create()) << second.error();
        {
            wintest::Layer other;
            ASSERT_TRUE(other.create(*loaded, 64, 36));
            ASSERT_TRUE(other.setOption(*loaded, "Render_Scale", "50%"));
            ASSERT_TRUE(other.render(3));
            EXPECT_TRUE(wintest::isGold(other.gold(4))) << "second context";
            EXPECT_EQ(wintest::glErrors(), "") << "second context";
        }
        second.destroy();
    }

    ASSERT_NE(wintest::mainContext(), nullptr);
    ASSERT_TRUE(first.render(2, 1.0));
    EXPECT_TRUE(wintest::isGold(first.gold(4))) << "main context afterwards";
    EXPECT_EQ(wintest::glErrors(), "") << "main context";
}

}  // namespace
