/*
 * Works out the sizes of the effect-memory targets and two numbers taken from the clock, as plain
 * arithmetic. Echo and state sizes scale the host viewport, round it, raise each side to
 * kMinMemorySide, shrink it to a pixel budget and raise it again. The pre-pass first adjusts its
 * scale against 720 lines.
 */
#include "pipeline/effect_memory_sizes.h"

#include <algorithm>

namespace orvo {

namespace {

Size atLeastMinimum(Size s) { return {std::max(kMinMemorySide, s.width), std::max(kMinMemorySide, s.height)}; }

Size scaledWithBudget(int width, int height, float scale, double budget) {
    const Size start = atLeastMinimum(
        {roundHalfAway(static_cast<float>(width) * scale), roundHalfAway(static_cast<float>(height) * scale)});
    // The second floor keeps both sides at 8 or more after the budget shrink.
    return atLeastMinimum(shrinkToBudget(start, budget));
}

}  // namespace

Size echoSize(int hostWidth, int hostHeight, float echoScale) {
    return scaledWithBudget(hostWidth, hostHeight, echoScale, kEchoPixelBudget);
}

Size stateSize(int hostWidth, int hostHeight, float stateScale) {
    return scaledWithBudget(hostWidth, hostHeight, stateScale, kStatePixelBudget);
}

Size preSize(Size working, float preScale, double prePixelBudget, int fixedWidth, int fixedHeight) {
    if (fixedWidth > 0) return {fixedWidth, fixedHeight};
    const float workingHeight = static_cast<float>(working.height);
    float e = preScale;
    if (workingHeight > 720.0f) {
        // Example: at 1080 working lines with scale 0.5 the pre-pass would get 540 lines, so e
        // becomes 720/1080 and it keeps 720. At 480 lines, any scale below 1 is raised to 1.
        if (workingHeight * e < 720.0f) e = 720.0f / workingHeight;
    } else if (workingHeight * e < workingHeight) {
        e = 1.0f;
    }
    return scaledWithBudget(working.width, working.height, e, std::max(kMinPrePixelBudget, prePixelBudget));
}

int echoSlot(int writeIndex, int i, int echoFrames) {
    // A depth of 0 or less counts as 1, so the modulo never divides by zero.
    const int n = std::max(1, echoFrames);
    // Samplers past the depth clamp to n - 1. Example with writeIndex 3 and n 4: i = 0 gives slot
    // 2, and i = 9 gives (3 - 1 - 3) % 4 = -1. The next line moves that to 3, because % keeps the
    // sign of a negative operand.
    const int r = (writeIndex - 1 - std::min(i, n - 1)) % n;
    return r < 0 ? r + n : r;
}

float stateTimeStep(double gap) {
    // The gap is clamped to between 1/240 and 1/15 of a second.
    if (gap < 1.0 / 240.0) return 0.004166667f;
    if (gap > 1.0 / 15.0) return 0.06666667f;
    return static_cast<float>(gap);
}

}  // namespace orvo
