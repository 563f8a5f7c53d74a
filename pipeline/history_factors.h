// Blend and fade factors of the passes that mix a frame with their own history. Each is a
// per-1/60-second base raised to 60 x dt, so a history fades the same per second at any frame
// rate. dt is the previous frame's time step: these passes run before the frame's update.
#pragma once

namespace orvo {

// Share of the old value that survives 1/60 s at the smallest blend weight of the stabilisers:
// pow(0.9 x Edge_Smooth, 60 x dt), the base and exponent in single precision, pow in double.
double edgeKeep(float edgeSmooth, float dt);

// Fade of the motion and reveal histories: pow(clamp(Motion_Decay, 0, 0.999), 60 x dt).
float historyDecay(float motionDecay, float dt);

}  // namespace orvo
