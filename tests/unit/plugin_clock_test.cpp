#include "ffgl/plugin_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace orvo;

constexpr std::int64_t kSecond = 1'000'000'000LL;
constexpr std::int64_t kDay = 86'400 * kSecond;

TEST(PluginClock, WallClockFirstStepEqualsItsTime) {
    WallClock clock(1'000'000'000LL);
    const ClockReading first = clock.step(2'500'000'000LL);
    EXPECT_FLOAT_EQ(first.time, 1.5f);
    EXPECT_FLOAT_EQ(first.deltaTime, first.time);
    const ClockReading back = clock.step(2'000'000'000LL);  // the wall clock was set back
    EXPECT_FLOAT_EQ(back.time, 1.0f);
    EXPECT_EQ(back.deltaTime, 0.0f);
    EXPECT_FLOAT_EQ(clock.step(2'010'000'000LL).deltaTime, 0.01f);  // and runs on from there
}

// An installation that has run for a day or a month: 1 ms frames still read as 1 ms apart, the
// time stays below the wrap, and the steps come out exact across a wrap.
TEST(PluginClock, WallClockKeepsMillisecondsAfterDaysAndStepsEvenlyOverTheWrap) {
    for (const std::int64_t age : {kDay, 30 * kDay}) {
        const std::int64_t start = 1'700'000'000LL * kSecond;  // a wall clock of today
        WallClock clock(start);
        clock.step(start + age);
        float previous = clock.step(start + age + 1'000'000).time;
        for (int frame = 2; frame < 50; ++frame) {
            const ClockReading r = clock.step(start + age + frame * 1'000'000LL);
            EXPECT_GE(r.time, 0.0f);
            EXPECT_LT(r.time, 4096.0f);
            EXPECT_NEAR(r.time - previous, 0.001f, 1.0f / 4096.0f) << age / kDay << " days, frame " << frame;
            EXPECT_NEAR(r.deltaTime, 0.001f, 1e-6f);
            previous = r.time;
        }
        // Frames at 60 fps across the next multiple of 4096 s after the age.
        const std::int64_t wrapNs = 4096 * kSecond;
        const std::int64_t wrapAt = start + (age / wrapNs + 1) * wrapNs;
        int wraps = 0;
        float last = clock.step(wrapAt - 10 * kSecond / 60).time;
        for (int frame = -9; frame <= 10; ++frame) {
            const ClockReading r = clock.step(wrapAt + frame * kSecond / 60);
            EXPECT_NEAR(r.deltaTime, 1.0f / 60.0f, 1e-6f) << age / kDay << " days, frame " << frame;
            wraps += r.time < last;
            if (r.time >= last) {
                EXPECT_NEAR(r.time - last, 1.0f / 60.0f, 1.0f / 4096.0f);
            }
            last = r.time;
        }
        EXPECT_EQ(wraps, 1);
    }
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
