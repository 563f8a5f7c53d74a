// The plugin clock: seconds since construction on the wall clock, or, when FX_DEMO_CLOCK is in
// the environment, the host's own time so renders can be reproduced frame for frame.
#pragma once

#include <cstdint>

namespace orvo {

// Whether FX_DEMO_CLOCK exists; looked up once per process, at the first call.
bool demoClockEnabled();

struct ClockReading {
    float time;
    float deltaTime;
};

// Host time modulo 4096 s; the step is 0 when time stands still, runs back or wraps, and at
// most 0.25 s.
ClockReading demoClockStep(double hostTime, float previousTime);

// The wall clock in nanoseconds (tests may put their own clock in its place).
std::int64_t wallClockNow();

// The default clock: seconds since construction, wrapped at kWallClockWrap seconds, so that the
// float keeps steps of 1/4096 s or finer however long an installation runs (unwrapped, it would
// step by 1/128 s after a day). The step is taken from the unwrapped nanoseconds: no jump at the
// wrap, and never negative (the wall clock may be set back).
class WallClock {
public:
    explicit WallClock(std::int64_t constructedNs) : constructedNs_(constructedNs), previousNs_(constructedNs) {}
    // The reading at nowNs; the first one's step is the whole time since construction.
    ClockReading step(std::int64_t nowNs);

private:
    std::int64_t constructedNs_;
    std::int64_t previousNs_;
};

// The same period as the demo clock, so a live instance sees the span of time values that the
// reproducible renders cover.
constexpr double kWallClockWrap = 4096.0;

#if defined(ORVO_TEST_HOOKS)
namespace testing {
void resetDemoClockLookup();
// Replaces the wall clock of wallClockNow(); nullptr restores the system's.
void setWallClockSource(std::int64_t (*source)());
}
#endif

}  // namespace orvo
