/*
 * Checks the sizes and steps the effect memory uses. Echo and state buffers scale the host size,
 * then shrink to a pixel budget. The pre size follows the working size but stays at least 720
 * lines and within a budget. Echo samplers map onto ring slots newest first. The state time step
 * is clamped between two bounds.
 */
#include "pipeline/effect_memory_sizes.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace orvo;

namespace {

// One row for both echoSize and stateSize: a host size, a scale, and the size both must return.
struct EchoCase {
    int hostWidth, hostHeight;
    float scale;
    Size expected;
};

std::ostream& operator<<(std::ostream& os, const EchoCase& c) {
    return os << c.hostWidth << "x" << c.hostHeight << " at " << c.scale;
}

// One preSize row. A nonzero fixed width and height replace the computed size.
struct PreCase {
    Size working;
    float scale;
    double budget;
    int fixedWidth, fixedHeight;
    Size expected;
};

std::ostream& operator<<(std::ostream& os, const PreCase& c) {
    return os << c.working.width << "x" << c.working.height << " at " << c.scale << ", budget " << c.budget
              << ", fixed " << c.fixedWidth << "x" << c.fixedHeight;
}

class EchoAndStateSize : public ::testing::TestWithParam<EchoCase> {};
class PreSize : public ::testing::TestWithParam<PreCase> {};

}  // namespace

TEST_P(EchoAndStateSize, ScaledThenShrunkToTheBudget) {
    const EchoCase& c = GetParam();
    const Size echo = echoSize(c.hostWidth, c.hostHeight, c.scale);
    EXPECT_EQ(echo.width, c.expected.width);
    EXPECT_EQ(echo.height, c.expected.height);
    const Size state = stateSize(c.hostWidth, c.hostHeight, c.scale);  // same rule and budget
    EXPECT_EQ(state.width, c.expected.width);
    EXPECT_EQ(state.height, c.expected.height);
}

// The budget matches 1920x1080 pixels. 5000x1000 has 5,000,000, so both sides shrink by
// sqrt(2073600/5000000), about 0.644: 3219.9 becomes 3219 and 643.99 becomes 643.
INSTANTIATE_TEST_SUITE_P(
    Table, EchoAndStateSize,
    ::testing::Values(EchoCase{3840, 2160, 0.5f, {1920, 1080}},   // exactly at the budget
                      EchoCase{3840, 2160, 1.0f, {1920, 1080}},   // shrunk by one half
                      EchoCase{1280, 720, 0.5f, {640, 360}},
                      EchoCase{1281, 721, 0.5f, {641, 361}},      // halves round away from zero
                      EchoCase{7680, 4320, 1.0f, {1920, 1080}},
                      EchoCase{5000, 1000, 1.0f, {3219, 643}},    // shrink truncates
                      EchoCase{10, 4, 0.5f, {8, 8}}));            // every side at least 8

TEST_P(PreSize, FollowsTheWorkingSizeWith720LinesAndTheBudget) {
    const PreCase& c = GetParam();
    const Size pre = preSize(c.working, c.scale, c.budget, c.fixedWidth, c.fixedHeight);
    EXPECT_EQ(pre.width, c.expected.width);
    EXPECT_EQ(pre.height, c.expected.height);
}

// 1920x1200 at 0.5 would be 600 lines, so it is raised to 720, giving 1920*720/1200 = 1152 wide.
// 3840x2160 at 0.5 is 1920x1080, twice the budget, so each side shrinks by sqrt(0.5) to 1357x763.
INSTANTIATE_TEST_SUITE_P(
    Table, PreSize,
    ::testing::Values(PreCase{{1280, 720}, 0.5f, 1036800.0, 0, 0, {1280, 720}},   // 720 lines or fewer: full size
                      PreCase{{640, 360}, 0.5f, 1036800.0, 0, 0, {640, 360}},
                      PreCase{{640, 360}, 1.5f, 1036800.0, 0, 0, {960, 540}},    // above 1 is kept
                      PreCase{{1920, 1200}, 0.5f, 1036800.0, 0, 0, {1152, 720}}, // raised to 720 lines
                      PreCase{{1920, 1080}, 0.5f, 1036800.0, 0, 0, {1280, 720}},
                      PreCase{{3840, 2160}, 0.5f, 1036800.0, 0, 0, {1357, 763}}, // 1920x1080 shrunk to budget
                      PreCase{{3840, 2160}, 0.5f, 100.0, 0, 0, {85, 48}},        // budget at least 4096
                      PreCase{{3840, 2160}, 0.5f, 1036800.0, 64, 64, {64, 64}},  // fixed size replaces it
                      PreCase{{320, 180}, 0.5f, 1036800.0, 64, 64, {64, 64}}));

// Sampler i reads slot (writeIndex - 1 - i) mod frames. Samplers past the last frame repeat the
// oldest slot, so write index 2 with 3 frames gives 1, 0, 2, 2.
TEST(EchoSlot, NewestFirstAndTheOldestRepeated) {
    struct Case {
        int writeIndex, frames;
        int slots[4];
    };
    const Case cases[] = {
        {0, 1, {0, 0, 0, 0}},
        {1, 2, {0, 1, 1, 1}},
        {0, 2, {1, 0, 0, 0}},
        {0, 3, {2, 1, 0, 0}},
        {2, 3, {1, 0, 2, 2}},
        {1, 4, {0, 3, 2, 1}},
        {3, 4, {2, 1, 0, 3}},
    };
    for (const Case& c : cases)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(echoSlot(c.writeIndex, i, c.frames), c.slots[i])
                << "write index " << c.writeIndex << ", " << c.frames << " frames, sampler " << i;
}

TEST(StateTimeStep, GapClampedToTheFrameStepBounds) {
    EXPECT_FLOAT_EQ(stateTimeStep(0.0), 0.004166667f);  // a clock that stands still is not a reset
    EXPECT_FLOAT_EQ(stateTimeStep(0.001), 0.004166667f);
    EXPECT_FLOAT_EQ(stateTimeStep(1.0 / 60.0), 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(stateTimeStep(0.05), 0.05f);
    EXPECT_FLOAT_EQ(stateTimeStep(0.5), 0.06666667f);
}
