// The built-in demo clip: a keyed performer drawn procedurally at any size. A figure with a
// head, torso and jointed limbs (alpha 1 on the body, 0 around it, shaded and textured so a
// relief has something to lift) walks across, stops, waves, stands still and walks back, so
// every part of the effect has something to show: motion, sudden stops, limbs and a silhouette.
#pragma once

#include "host/image.h"

namespace orvo::demo {

// Length of one loop of the clip; the clip repeats seamlessly after it.
constexpr double kLoopSeconds = 8.0;

// The frame at the given time: premultiplied RGBA8, top row first, width x height.
host::Image renderDemoFrame(int width, int height, double seconds);

}  // namespace orvo::demo
