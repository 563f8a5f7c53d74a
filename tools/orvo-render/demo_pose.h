// The demo performer's body at one moment: a skeleton of round cones in picture space, posed from
// the performance curves (demo_timeline) and seen from the front of a stage.
#pragma once

#include <vector>

namespace orvo::demo {

// Picture space: x right and y down in picture heights, z towards the viewer (larger is nearer).
struct Point3 {
    double x = 0, y = 0, z = 0;
};

enum class Material { Skin, Face, Hair, Shirt, Trousers, Belt, Shoe };

// A cone with rounded ends from a (radius ra) to b (radius rb); a sphere when a == b.
struct BodyPart {
    Point3 a, b;
    double ra = 0, rb = 0;
    Material material = Material::Skin;
    double folds = 0;  // fabric folds across the part, per its length (0: smooth)
};

struct Pose {
    double yaw = 0;     // which way the body faces (see Performance::yaw)
    Point3 headCentre;  // the face's features are placed on the sphere around it
    double headRadius = 0;
    std::vector<BodyPart> parts;
};

// The pose at time seconds of the clip (looping); aspect = picture width / height.
Pose poseAt(double seconds, double aspect);

}  // namespace orvo::demo
