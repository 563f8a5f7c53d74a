// What the demo performer does over one loop of the clip, as a handful of smooth curves: where
// the body stands, which way it faces, how far into the walk cycle the legs are, and how much of
// the wave and the crouch is under way. The skeleton (demo_pose) is built from these.
#pragma once

namespace orvo::demo {

// Length of one loop of the clip; the clip repeats seamlessly after it.
constexpr double kLoopSeconds = 9.0;

// Size of the figure: head top to soles, in picture heights, and where the soles stand.
constexpr double kFigureHeight = 0.74;
constexpr double kGroundY = 0.94;  // picture heights from the top

struct Performance {
    double x = 0;          // the body's place across the picture, in picture heights from the left
    double yaw = 0;        // radians: 0 faces the viewer, +pi/2 faces right, -pi/2 faces left
    double walking = 0;    // 0 standing .. 1 walking: how much of the stride the legs take
    double stepPhase = 0;  // walk cycles so far (one cycle = two steps); the feet follow the ground
    double stride = 0;     // distance a foot travels relative to the hip in one step, figure heights
    double wave = 0;       // 0 .. 1: the right arm up and waving
    double wavePhase = 0;  // radians of the hand's swing
    double crouch = 0;     // 0 standing .. 1 fully down
};

// The performance at time seconds (looping). aspect = picture width / height: the walks start
// and end outside the picture whatever its shape.
Performance performanceAt(double seconds, double aspect);

}  // namespace orvo::demo
