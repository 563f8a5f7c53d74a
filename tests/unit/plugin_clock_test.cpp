#include "ffgl/plugin_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace orvo;

TEST(PluginClock, WallClockFirstStepEqualsItsTime) {
    const ClockReading first = wallClockStep(2'500'000'000LL, 1'000'000'000LL, 0.0f);
    EXPECT_FLOAT_EQ(first.time, 1.5f);
    EXPECT_FLOAT_EQ(first.deltaTime, first.time);
    const ClockReading second = wallClockStep(2'000'000'000LL, 1'000'000'000LL, first.time);
    EXPECT_FLOAT_EQ(second.deltaTime, -0.5f);  // the wall clock may step back; no clamp
}

TEST(PluginClock, DemoClockFollowsHostTimeWithClampedSteps) {
    struct Case {
        double host;
        float previous;
        float time, delta;
    } cases[] = {
        {10.0, 9.99f, 10.0f, 0.01f},
        {10.0, 10.5f, 10.0f, 0.0f},          // host time jumped back
        {10.0, 10.0f, 10.0f, 0.0f},          // standing still
        {4096.5, 4095.9f, 0.5f, 0.0f},       // wrapped at 4096 s
        {20.0, 10.0f, 20.0f, 0.25f},         // a jump forward is held to 0.25 s
        {0.1, 0.0f, 0.1f, 0.1f},
    };
    for (const Case& c : cases) {
        const ClockReading r = demoClockStep(c.host, c.previous);
        EXPECT_NEAR(r.time, c.time, 1e-4f) << c.host;
        EXPECT_NEAR(r.deltaTime, c.delta, 1e-4f) << c.host << " after " << c.previous;
    }
}

TEST(PluginClock, DemoSwitchIsLookedUpOnce) {
    orvo::testing::resetDemoClockLookup();
    unsetenv("FX_DEMO_CLOCK");
    EXPECT_FALSE(demoClockEnabled());
    setenv("FX_DEMO_CLOCK", "", 1);
    EXPECT_FALSE(demoClockEnabled());  // decided at the first lookup
    orvo::testing::resetDemoClockLookup();
    EXPECT_TRUE(demoClockEnabled());   // any value, even empty, switches it on
    unsetenv("FX_DEMO_CLOCK");
    orvo::testing::resetDemoClockLookup();
}
