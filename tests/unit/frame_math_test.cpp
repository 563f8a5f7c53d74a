/*
 * Checks the pipeline's per-frame arithmetic against tables of inputs and expected results, from
 * viewport and working sizes to time steps, beat counting and rounding. Each row puts its inputs
 * in the failure message, so a failing row can be found.
 */
#include "pipeline/frame_math.h"

#include <gtest/gtest.h>

using namespace orvo;

// The rows fit 480 × h / w: 1920×1080 gives 270 and 1080×1920 gives 853. A zero side gives 480,
// and 10000×10 is held at 16.
TEST(FrameMath, FieldHeightFollowsTheViewportAspect) {
    struct Case {
        int w, h, expected;
    } cases[] = {
        {1920, 1080, 270}, {1080, 1920, 853}, {1280, 720, 270}, {10000, 10, 16}, {0, 0, 480}, {1, 0, 480}, {640, 480, 360},
    };
    for (const Case& c : cases) EXPECT_EQ(fieldHeight(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

// Auto keeps the pixel count near 3840 × 2160. 3840×2560 is 9,830,400 pixels, and sqrt(8,294,400 /
// 9,830,400) ≈ 0.91856. Rounding 3527.3 and 2351.5 gives 3527×2352.
TEST(FrameMath, RenderScaleAndWorkingSize) {
    struct Case {
        float option;
        int w, h;
        float scale;
        int ww, wh;
    } cases[] = {
        {0, 3840, 2160, 1.0f, 3840, 2160},          // "Auto" up to ~9.8 Mpx draws at full size
        {0, 3840, 2560, 0.91855865f, 3527, 2352},   // just above: scaled to about 3840 x 2160 pixels
        {0, 7680, 4320, 0.5f, 3840, 2160},
        {1, 7680, 4320, 1.0f, 7680, 4320},          // "Full"
        {2, 1000, 100, 0.75f, 750, 75},             // "75%"
        {3, 100, 20, 0.5f, 50, 16},                 // "50%", height held at its minimum
        {0, 0, 0, 1.0f, 16, 16},                    // nothing to draw: still at least 16 each way
        {7, 7680, 4320, 0.5f, 3840, 2160},          // unknown option values mean automatic
        {-1, 64, 36, 1.0f, 64, 36},
    };
    for (const Case& c : cases) {
        const float s = renderScaleFactor(c.option, c.w, c.h);
        EXPECT_NEAR(s, c.scale, 1e-6f) << c.w << "x" << c.h << " option " << c.option;
        const Size working = workingSize(c.w, c.h, s);
        EXPECT_EQ(working.width, c.ww) << c.w << "x" << c.h;
        EXPECT_EQ(working.height, c.wh) << c.w << "x" << c.h;
    }
}

// The limit is strict: 2000×2000 is exactly 4,000,000 pixels and stays off, and one more column
// turns it on. A false flag keeps it off at any size.
TEST(FrameMath, InertiaPrefilterOnlyAboveFourMillionPixels) {
    EXPECT_FALSE(inertiaPrefilterWanted(true, {2000, 2000}));
    EXPECT_TRUE(inertiaPrefilterWanted(true, {2001, 2000}));
    EXPECT_FALSE(inertiaPrefilterWanted(false, {4000, 4000}));
}

// The step stays between 1/240 and 1/15 of a second. A negative last time, or a delta of zero or
// less, falls back to 1/60.
TEST(FrameMath, TimeStepIsClampedAndDefaultsWithoutHistory) {
    struct Case {
        double now, last;
        float dt;
    } cases[] = {
        {1.0, -1.0, 1.0f / 60.0f},       // no previous frame
        {1.0, 1.0, 1.0f / 60.0f},        // clock standing still
        {1.0, 2.0, 1.0f / 60.0f},        // clock running backwards
        {3.0, 1.0, 1.0f / 15.0f},        // a two-second stall
        {1.002, 1.0, 1.0f / 240.0f},     // 500 frames per second
        {1.0 + 1.0 / 30.0, 1.0, 1.0f / 30.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(frameTimeStep(c.now, c.last), c.dt, 1e-6f) << c.now << " after " << c.last;
    // Exact equality: the default must be the float nearest 1/60, not merely close to it.
    EXPECT_EQ(frameTimeStep(5.0, -1.0), 0.016666668f);
}

// The result is bars counted plus the current phase. The drop from 0.97 to 0.02 adds a bar; the
// drop from 0.4 to 0.1 does not.
TEST(FrameMath, BeatClockCountsBarWraps) {
    BeatClock clock;
    clock.lastPhase = 0.97f;
    EXPECT_NEAR(clock.advance(0.02f), 1.02f, 1e-6f);  // the bar wrapped
    EXPECT_NEAR(clock.advance(0.4f), 1.4f, 1e-6f);
    EXPECT_NEAR(clock.advance(0.1f), 1.1f, 1e-6f);    // a fall of 0.3 is no wrap
    EXPECT_NEAR(clock.peek(0.5f), 1.5f, 1e-6f);
    EXPECT_NEAR(clock.advance(0.5f), 1.5f, 1e-6f);
}

TEST(FrameMath, BudgetShrinkTruncates) {
    EXPECT_EQ(shrinkToBudget({1920, 1080}, 2073600.0), (Size{1920, 1080}));
    EXPECT_EQ(shrinkToBudget({3840, 2160}, 2073600.0), (Size{1920, 1080}));
    EXPECT_EQ(shrinkToBudget({1920, 1080}, 1036800.0), (Size{1357, 763}));
}

// Values past the int range saturate at 2147483647, and NaN gives 0.
TEST(FrameMath, RoundingIsHalfAwayFromZeroAndSaturates) {
    EXPECT_EQ(roundHalfAway(2.5), 3);
    EXPECT_EQ(roundHalfAway(-2.5), -3);
    EXPECT_EQ(roundHalfAway(1e30), 2147483647);
    EXPECT_EQ(roundHalfAway(0.0 / 0.0), 0);
}
