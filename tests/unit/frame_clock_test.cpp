#include "pipeline/frame_clock.h"

#include <gtest/gtest.h>

using namespace orvo;

// Each frame's clock follows from the plugin time and the frames before it; a restart of the
// field histories makes the next step the default while the previous step is kept.
TEST(FrameTimer, StepsFollowThePluginClockAndRestartWithTheFields) {
    struct Tick {
        double now;
        bool restartFirst;
        float dt, previousDt;
    } ticks[] = {
        {10.0, false, kDefaultTimeStep, kDefaultTimeStep},  // no previous frame
        {10.0 + 1.0 / 30.0, false, 1.0f / 30.0f, kDefaultTimeStep},
        {10.0 + 2.0 / 30.0, false, 1.0f / 30.0f, 1.0f / 30.0f},
        {10.1, true, kDefaultTimeStep, 1.0f / 30.0f},       // fields reallocated
        {10.12, false, 0.02f, kDefaultTimeStep},
        {10.11, false, kDefaultTimeStep, 0.02f},            // clock running backwards
        {12.0, false, 1.0f / 15.0f, kDefaultTimeStep},      // a stall is clamped
    };
    FrameTimer timer;
    EXPECT_EQ(timer.lastDt(), kDefaultTimeStep);
    for (const Tick& t : ticks) {
        if (t.restartFirst) timer.restartStep();
        const FrameClock clock = timer.tick(t.now);
        EXPECT_EQ(clock.now, t.now);
        EXPECT_NEAR(clock.dt, t.dt, 1e-6f) << "at " << t.now;
        EXPECT_NEAR(clock.previousDt, t.previousDt, 1e-6f) << "at " << t.now;
        EXPECT_EQ(timer.lastDt(), clock.dt);
    }
}
