/*
 * Supplies the time and step a frame sees, from one of two sources. One is host time folded into a
 * 4096 s period with a clamped step. The other is a WallClock that wraps nanoseconds since
 * construction in integers before converting to seconds. The demo switch is cached in a file-level
 * tri-state, and with test hooks compiled in, the wall clock source and that cache can be replaced
 * or reset.
 */
#include "ffgl/plugin_clock.h"

#include "platform/platform.h"

#include <cmath>

namespace orvo {

namespace {
int g_demoClock = -1;  // -1 not looked up yet
#if defined(ORVO_TEST_HOOKS)
std::int64_t (*g_wallClockSource)() = nullptr;
#endif
}

bool demoClockEnabled() {
    // The environment is read at the first call only; later changes are not seen until the test
    // hook resets the cache.
    if (g_demoClock < 0) g_demoClock = platform::getEnv("FX_DEMO_CLOCK") ? 1 : 0;
    return g_demoClock == 1;
}

ClockReading demoClockStep(double hostTime, float previousTime) {
    const float time = static_cast<float>(std::fmod(hostTime, 4096.0));
    float delta = time - previousTime;
    if (delta > 0.25f) delta = 0.25f;
    // Written as a negated comparison so a NaN step also becomes 0; at the wrap, for example
    // previous 4095.9 and time 0.1, the delta is about -4095.8 and lands here too.
    if (!(delta > 0.0f)) delta = 0.0f;
    return {time, delta};
}

std::int64_t wallClockNow() {
#if defined(ORVO_TEST_HOOKS)
    if (g_wallClockSource) return g_wallClockSource();
#endif
    return platform::wallClockNanoseconds();
}

ClockReading WallClock::step(std::int64_t nowNs) {
    constexpr std::int64_t wrapNs = static_cast<std::int64_t>(kWallClockWrap) * 1'000'000'000LL;
    // Wrapped in integers first: the float then only ever holds a value below the wrap.
    std::int64_t sinceStart = (nowNs - constructedNs_) % wrapNs;
    if (sinceStart < 0) sinceStart += wrapNs;
    const std::int64_t stepNs = nowNs - previousNs_;
    previousNs_ = nowNs;
    const float time = static_cast<float>(static_cast<double>(sinceStart) * 1e-9);
    const float delta = stepNs > 0 ? static_cast<float>(static_cast<double>(stepNs) * 1e-9) : 0.0f;
    return {time, delta};
}

#if defined(ORVO_TEST_HOOKS)
namespace testing {
void resetDemoClockLookup() { g_demoClock = -1; }
void setWallClockSource(std::int64_t (*source)()) { g_wallClockSource = source; }
}  // namespace testing
#endif

}  // namespace orvo
