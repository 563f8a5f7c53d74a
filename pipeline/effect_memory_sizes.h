// Sizes of the effect-memory targets and the numbers the echo ring and the state passes derive
// from the clock. Pure functions, so they are tested without GL.
#pragma once

#include "pipeline/frame_math.h"

namespace orvo {

constexpr double kEchoPixelBudget = 2073600.0;   // 1920 x 1080
constexpr double kStatePixelBudget = 2073600.0;
constexpr double kMinPrePixelBudget = 4096.0;
constexpr int kMinMemorySide = 8;

// Host viewport times the scale (single precision, rounded), shrunk to the 1080p budget.
Size echoSize(int hostWidth, int hostHeight, float echoScale);
Size stateSize(int hostWidth, int hostHeight, float stateScale);

// Pre-pass size for the working size. The scale is raised so the pre-pass keeps 720 lines on
// large outputs and the full size on outputs of 720 lines or fewer; a fixed width above 0
// replaces the result with the fixed size.
Size preSize(Size working, float preScale, double prePixelBudget, int fixedWidth, int fixedHeight);

// Ring slot bound as echoTex<i>: newest first, samplers past the depth repeat the oldest.
int echoSlot(int writeIndex, int i, int echoFrames);

// State time step for the clock gap since the previous state update (seconds, no reset).
float stateTimeStep(double gap);

}  // namespace orvo
