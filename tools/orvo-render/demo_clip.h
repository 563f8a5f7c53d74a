// The built-in demo clip: a keyed performer drawn procedurally at any size. A light-clothed
// figure (head, neck, torso, arms with hands, legs with feet), lit like a performer on a stage,
// walks in, stops, faces the viewer and waves, turns on the spot, crouches and walks out, so
// every part of the effect has something to show: relief in the folds and the face, sudden stops
// for the inertia, limbs in motion for the debris, and a clean silhouette for the rim.
#pragma once

#include "demo_timeline.h"
#include "host/image.h"

namespace orvo::demo {

// The frame at the given time: premultiplied RGBA8, top row first, width x height; alpha 1 on
// the body and 0 around it.
host::Image renderDemoFrame(int width, int height, double seconds);

}  // namespace orvo::demo
