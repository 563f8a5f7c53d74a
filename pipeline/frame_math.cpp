/*
 * Turns host numbers into each frame's sizes, render scale, time step and bar count with plain
 * arithmetic and no GL. Results go through roundHalfAway and are clamped, so a zero, NaN or huge
 * input still gives a usable value.
 */
#include "pipeline/frame_math.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace orvo {

int roundHalfAway(double value) {
    // NaN is the only value that is unequal to itself, so it is caught here before std::round.
    if (!(value == value)) return 0;
    const double r = std::round(value);  // std::round rounds halves away from zero
    // Saturating in double before the cast keeps out-of-range values from reaching the int
    // conversion.
    if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(r);
}

int fieldHeight(int viewportWidth, int viewportHeight) {
    const double w = std::max(1, viewportWidth);
    const double h = std::max(1, viewportHeight);
    // For example, a 1920x1080 viewport gives 1080 x 480 / 1920 = 270 rows.
    return std::max(16, roundHalfAway(h * 480.0 / w));
}

float renderScaleFactor(float optionValue, int hostWidth, int hostHeight) {
    switch (roundHalfAway(optionValue)) {
        case 1: return 1.0f;
        case 2: return 0.75f;
        case 3: return 0.5f;
        default: break;
    }
    const double pixels = static_cast<double>(hostWidth) * static_cast<double>(hostHeight);
    if (pixels <= 1.0) return 1.0f;
    // For example, 7680x4320 is 33177600 pixels, and sqrt(8294400 / 33177600) gives 0.5.
    const double f = std::sqrt(8294400.0 / pixels);
    // Factors of 0.92 and up snap to 1, so a viewport at or just above the budget is drawn at full
    // size.
    return f < 0.92 ? static_cast<float>(f) : 1.0f;
}

Size workingSize(int hostWidth, int hostHeight, float scale) {
    const float w = static_cast<float>(hostWidth) * scale;
    const float h = static_cast<float>(hostHeight) * scale;
    return {std::max(16, roundHalfAway(w)), std::max(16, roundHalfAway(h))};
}

bool inertiaPrefilterWanted(bool genericInertia, Size working) {
    return genericInertia && static_cast<double>(working.width) * static_cast<double>(working.height) > 4000000.0;
}

float frameTimeStep(double now, double last) {
    // With no previous frame (-1) or a clock that did not advance, the step is the default 1/60 s.
    if (last < 0.0 || last >= now) return kDefaultTimeStep;
    const double d = now - last;
    // Steps are clamped to the range 1/240 s to 1/15 s.
    if (d < 1.0 / 240.0) return 0.004166667f;
    if (d > 1.0 / 15.0) return 0.06666667f;
    return static_cast<float>(d);
}

float BeatClock::advance(float phase) {
    // For example, phase 0.95 then 0.05 falls by 0.9, so wraps becomes 1 and the call returns
    // 1.05.
    if (phase < lastPhase - 0.5f) wraps += 1.0f;
    lastPhase = phase;
    return wraps + phase;
}

Size shrinkToBudget(Size size, double budget) {
    const double pixels = static_cast<double>(size.width) * static_cast<double>(size.height);
    if (pixels <= budget || budget <= 0.0) return size;
    const double k = 1.0 / std::sqrt(pixels / budget);
    // For example, 4000x3000 with a budget of 3e6 gives k = 0.5, so the result is 2000x1500.
    return {static_cast<int>(size.width * k), static_cast<int>(size.height * k)};
}

}  // namespace orvo
