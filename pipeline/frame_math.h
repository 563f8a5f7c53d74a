// The numbers a frame derives before it draws: field and working sizes, the render-scale
// factor, the time step and the beat clock. Pure functions, so they are tested without GL.
#pragma once

namespace orvo {

// Nearest integer with halves away from zero, saturated to the int range (NaN gives 0).
int roundHalfAway(double value);

constexpr int kFieldWidth = 480;
constexpr float kFieldTexelX = 0.0020833334f;  // 1 / 480 as the passes see it

// Field height for the plugin viewport (vw x vh): max(16, N(max(1, vh) * 480 / max(1, vw))).
int fieldHeight(int viewportWidth, int viewportHeight);

// Render-scale factor for the Render_Scale option value (rounded; 0 "Auto", 1 "Full",
// 2 "75%", 3 "50%", anything else automatic) and the host viewport.
float renderScaleFactor(float optionValue, int hostWidth, int hostHeight);

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
};

// Host viewport times the factor, at least 16 each way (products in single precision).
Size workingSize(int hostWidth, int hostHeight, float scale);

// Whether the once-per-frame inertia low-pass replaces the effect's own nine taps.
bool inertiaPrefilterWanted(bool genericInertia, Size working);

constexpr float kDefaultTimeStep = 0.016666668f;

// Frame time step from the plugin clock now and at the previous frame (-1: none).
float frameTimeStep(double now, double last);

// Host bars elapsed: wraps counted when the bar phase falls by more than half a bar.
struct BeatClock {
    float wraps = 0.0f;
    float lastPhase = 0.0f;
    // Advances with this frame's phase and returns wraps + phase.
    float advance(float phase);
    // The value without advancing the wrap count.
    float peek(float phase) const { return wraps + phase; }
};

// Both sides times 1 / sqrt(pixels / budget), truncated, when the size is above the budget.
Size shrinkToBudget(Size size, double budget);

}  // namespace orvo
