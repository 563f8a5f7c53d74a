// The demo performer's skeleton over time, in picture-height units (y down, 1 = picture height),
// as a list of shaded capsules in drawing order, back to front.
#pragma once

#include <vector>

namespace orvo::demo {

struct Point {
    double x = 0;
    double y = 0;
};

enum class Material { Skin, Shirt, Trousers, Shoe, Head };

// A capsule from a to b (a circle when a == b). Far-side limbs are drawn darker and first.
struct BodyPart {
    Point a, b;
    double radius = 0;
    Material material = Material::Skin;
    bool farSide = false;
};

struct Pose {
    double facing = 1;  // +1 walking or looking right, -1 left
    Point hip;          // anchor of the surface texture, so the detail moves with the body
    std::vector<BodyPart> parts;
};

// The pose at time seconds of the clip (looping). aspect = picture width / height, so the walk
// spans the picture whatever its shape.
Pose poseAt(double seconds, double aspect);

}  // namespace orvo::demo
