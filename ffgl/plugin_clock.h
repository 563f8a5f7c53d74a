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

// Seconds since construction: the nanosecond difference converted to float, / 1e6, / 1000.
// The step is not clamped.
ClockReading wallClockStep(std::int64_t nowNs, std::int64_t constructedNs, float previousTime);

#if defined(ORVO_TEST_HOOKS)
namespace testing {
void resetDemoClockLookup();
}
#endif

}  // namespace orvo
