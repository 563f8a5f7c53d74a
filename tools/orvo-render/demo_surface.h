// How a point on the demo performer looks: its material's colour with the fabric's folds and
// weave or the face's features, lit by a stage rig (a warm key light from the upper left, a
// cool fill and a back light that rims the edges).
#pragma once

#include "demo_pose.h"

#include <array>

namespace orvo::demo {

using Rgb = std::array<double, 3>;

// One visible point of a part, in picture space (y down, z towards the viewer).
struct SurfacePoint {
    const BodyPart* part = nullptr;
    double nx = 0, ny = 0, nz = 1;  // unit surface normal
    double along = 0;               // 0 at the part's start .. 1 at its end
    double across = 0;              // -1 .. 1 across the part, seen from the front
    double axisX = 0, axisY = 1;    // the part's direction on the picture (unit)
    double lengthUnits = 0;         // the part's length on the picture, picture heights
};

// Straight colour, 0..1 per channel.
Rgb shadeSurface(const SurfacePoint& point, const Pose& pose);

}  // namespace orvo::demo
