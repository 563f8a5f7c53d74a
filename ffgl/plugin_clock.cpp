#include "ffgl/plugin_clock.h"

#include "platform/platform.h"

#include <cmath>

namespace orvo {

namespace {
int g_demoClock = -1;  // -1 not looked up yet
}

bool demoClockEnabled() {
    if (g_demoClock < 0) g_demoClock = platform::getEnv("FX_DEMO_CLOCK") ? 1 : 0;
    return g_demoClock == 1;
}

ClockReading demoClockStep(double hostTime, float previousTime) {
    const float time = static_cast<float>(std::fmod(hostTime, 4096.0));
    float delta = time - previousTime;
    if (delta > 0.25f) delta = 0.25f;
    if (!(delta > 0.0f)) delta = 0.0f;
    return {time, delta};
}

ClockReading wallClockStep(std::int64_t nowNs, std::int64_t constructedNs, float previousTime) {
    const float time = static_cast<float>(nowNs - constructedNs) / 1e6f / 1000.0f;
    return {time, time - previousTime};
}

#if defined(ORVO_TEST_HOOKS)
namespace testing {
void resetDemoClockLookup() { g_demoClock = -1; }
}  // namespace testing
#endif

}  // namespace orvo
