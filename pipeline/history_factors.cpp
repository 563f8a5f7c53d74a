/*
 * Computes keep and fade factors as a per-1/60-second base raised to 60 x dt. For example, dt =
 * 1/30 squares the base.
 */
#include "pipeline/history_factors.h"

#include <algorithm>
#include <cmath>

namespace orvo {

double edgeKeep(float edgeSmooth, float dt) {
    const float base = 0.9f * edgeSmooth;
    const float exponent = 60.0f * dt;
    return std::pow(static_cast<double>(base), static_cast<double>(exponent));
}

float historyDecay(float motionDecay, float dt) {
    // The 0.999 cap keeps the history fading even when Motion_Decay is 1.
    const float base = std::min(std::max(motionDecay, 0.0f), 0.999f);
    const float exponent = 60.0f * dt;
    return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
}

}  // namespace orvo
