// The plugin's default clock through real frames, with the wall clock replaced by one the test
// moves: the time the effect program gets after a day and after thirty days of running.
#include "framework/fx_base.h"
#include "ffgl/plugin_clock.h"
#include "support/gl_test_context.h"
#include "support/host_rig.h"
#include "support/in_process_plugin.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace orvo;

namespace {

std::int64_t g_now = 0;
std::int64_t injectedClock() { return g_now; }

// Installs the injected clock and the default (not demo) clock for one test.
class InjectedWallClock {
public:
    InjectedWallClock() {
        env_.unset("FX_DEMO_CLOCK");
        orvo::testing::resetDemoClockLookup();
        orvo::testing::setWallClockSource(injectedClock);
    }
    ~InjectedWallClock() {
        orvo::testing::setWallClockSource(nullptr);
        orvo::testing::resetDemoClockLookup();
    }

private:
    test::ScopedEnv env_;
};

constexpr std::int64_t kSecond = 1'000'000'000LL;

}  // namespace

TEST(WallClockFrames, TimeKeepsMillisecondsAfterADayAndAMonth) {
    ASSERT_TRUE(test::ensureGLContext());
    InjectedWallClock clock;
    g_now = 1'700'000'000LL * kSecond;
    test::HostRig rig;
    ASSERT_TRUE(rig.create(32, 18));  // constructed now
    const FXBase& fx = *test::pluginObject<FXBase>(rig.instance);

    ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS);
    EXPECT_EQ(fx.GetTime(), 0.0f);
    for (const std::int64_t days : {1, 30}) {
        const std::int64_t start = g_now;
        g_now = start + days * 86'400 * kSecond - 1'000'000;  // a millisecond before the day is up
        ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS);
        const float before = fx.GetTime();
        g_now += 1'000'000;
        ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS);
        EXPECT_NEAR(fx.GetTime() - before, 0.001f, 1.0f / 4096.0f) << days << " days";
        EXPECT_NEAR(fx.GetDeltaTime(), 0.001f, 1e-6f) << days << " days";
        EXPECT_LT(fx.GetTime(), 4096.0f);
    }
    rig.release();
}
