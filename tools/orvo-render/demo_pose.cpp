#include "demo_pose.h"

#include "demo_clip.h"

#include <algorithm>
#include <cmath>

namespace orvo::demo {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The loop: walk right, stop and wave, stand still, walk back. Step rates are chosen so both
// walks end with the legs together, and the stops are abrupt (the effect's inertia shows there).
constexpr double kWalkRightEnd = 3.0;
constexpr double kWaveStart = 3.0, kWaveEnd = 5.0;
constexpr double kWalkLeftStart = 5.6;
constexpr double kStepsRightHz = 1.5;  // 4.5 cycles in 3 s
constexpr double kStepsLeftHz = 1.25;  // 3 cycles in 2.4 s
constexpr double kWaveHz = 2.0;

constexpr double kThigh = 0.20, kShin = 0.20;
constexpr double kUpperArm = 0.15, kForearm = 0.14;

double smoothstep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

double mix(double a, double b, double t) { return a + (b - a) * t; }

// Angle measured from straight down, positive towards the facing direction.
Point along(Point from, double angle, double length, double facing) {
    return {from.x + facing * std::sin(angle) * length, from.y + std::cos(angle) * length};
}

struct Limb {
    double upper = 0;  // angle of the upper segment
    double lower = 0;  // angle of the lower segment
};

}  // namespace

Pose poseAt(double seconds, double aspect) {
    double t = std::fmod(seconds, kLoopSeconds);
    if (t < 0) t += kLoopSeconds;
    const double leftX = 0.25 * aspect, rightX = 0.75 * aspect;

    Pose pose;
    double x = rightX, stepPhase = 0, walking = 0, wave = 0, wavePhase = 0;
    if (t < kWalkRightEnd) {
        x = mix(leftX, rightX, t / kWalkRightEnd);
        stepPhase = 2 * kPi * kStepsRightHz * t;
        walking = 1;
    } else if (t < kWalkLeftStart) {
        wave = smoothstep(kWaveStart, kWaveStart + 0.3, t) * (1 - smoothstep(kWaveEnd - 0.3, kWaveEnd, t));
        wavePhase = 2 * kPi * kWaveHz * (t - kWaveStart);
    } else {
        const double u = (t - kWalkLeftStart) / (kLoopSeconds - kWalkLeftStart);
        x = mix(rightX, leftX, u);
        stepPhase = 2 * kPi * kStepsLeftHz * (t - kWalkLeftStart);
        walking = 1;
        pose.facing = -1;
    }
    const double f = pose.facing;
    const double swing = std::sin(stepPhase) * walking;

    const Point hip{x, 0.56 + 0.012 * std::abs(swing)};
    const Point neck{hip.x + f * 0.015 * walking, hip.y - 0.25};
    const Point shoulder{neck.x, neck.y + 0.03};
    const Point head{neck.x + f * 0.01, neck.y - 0.085};
    pose.hip = hip;

    // Legs swing opposite each other; the knee bends on the forward swing.
    auto leg = [&](double s) {
        Limb l;
        l.upper = 0.45 * s;
        l.lower = l.upper - 0.55 * std::max(0.0, s) * walking - 0.05;
        return l;
    };
    const Limb nearLeg = leg(swing), farLeg = leg(-swing);
    // Arms swing against the legs; the near arm rises to wave while standing.
    Limb nearArm{-0.35 * swing + 0.08, -0.35 * swing + 0.4};
    const Limb farArm{0.35 * swing + 0.08, 0.35 * swing + 0.4};
    nearArm.upper = mix(nearArm.upper, 2.45, wave);
    nearArm.lower = mix(nearArm.lower, 2.95 + 0.5 * std::sin(wavePhase), wave);

    auto addLeg = [&](const Limb& l, double hipOffset, bool far) {
        const Point top{hip.x + f * hipOffset, hip.y};
        const Point knee = along(top, l.upper, kThigh, f);
        const Point ankle = along(knee, l.lower, kShin, f);
        pose.parts.push_back({top, knee, 0.048, Material::Trousers, far});
        pose.parts.push_back({knee, ankle, 0.04, Material::Trousers, far});
        pose.parts.push_back({ankle, {ankle.x + f * 0.055, ankle.y + 0.008}, 0.022, Material::Shoe, far});
    };
    auto addArm = [&](const Limb& l, bool far) {
        const Point elbow = along(shoulder, l.upper, kUpperArm, f);
        const Point wrist = along(elbow, l.lower, kForearm, f);
        pose.parts.push_back({shoulder, elbow, 0.034, Material::Shirt, far});
        pose.parts.push_back({elbow, wrist, 0.028, Material::Skin, far});
        pose.parts.push_back({wrist, wrist, 0.03, Material::Skin, far});
    };

    addArm(farArm, true);
    addLeg(farLeg, -0.015, true);
    pose.parts.push_back({neck, head, 0.026, Material::Skin, false});
    pose.parts.push_back({hip, neck, 0.08, Material::Shirt, false});
    pose.parts.push_back({head, head, 0.07, Material::Head, false});
    addLeg(nearLeg, 0.015, false);
    addArm(nearArm, false);
    return pose;
}

}  // namespace orvo::demo
