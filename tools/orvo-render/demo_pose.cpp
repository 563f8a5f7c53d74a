#include "demo_pose.h"

#include "demo_timeline.h"

#include <algorithm>
#include <cmath>

namespace orvo::demo {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Body frame, in figure heights (soles to head top = 1): x to the performer's left, y up, z the
// way the performer faces; the origin is on the floor under the pelvis.
struct Vec {
    double x = 0, y = 0, z = 0;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length(Vec a) { return std::sqrt(dot(a, a)); }
Vec normalized(Vec a) {
    const double l = length(a);
    return l > 1e-12 ? a * (1 / l) : Vec{0, -1, 0};
}
Vec mix(Vec a, Vec b, double t) { return a + (b - a) * t; }

// Proportions, figure heights.
constexpr double kHipHeight = 0.53, kHipHalfWidth = 0.08;
constexpr double kThigh = 0.245, kShin = 0.24, kAnkleHeight = 0.045;
constexpr double kShoulderHalfWidth = 0.095;
constexpr double kUpperArm = 0.165, kForearm = 0.145, kHand = 0.085;
constexpr double kHeadRadius = 0.062;

// A limb direction hanging down, swung forward by flex and out to the side by abduction.
Vec hanging(double flex, double abduction, double side) {
    return normalized({side * std::sin(abduction), -std::cos(abduction) * std::cos(flex), std::cos(abduction) * std::sin(flex)});
}

// The same direction bent further forward at a joint (elbow) by angle.
Vec bentForward(Vec d, double angle) {
    Vec ahead = Vec{0, 0, 1} - d * d.z;
    if (length(ahead) < 1e-6) ahead = Vec{0, 1, 0} - d * d.y;
    ahead = normalized(ahead);
    return normalized(d * std::cos(angle) + ahead * std::sin(angle));
}

// Knee of a two-bone leg from hip to ankle, bending forward.
Vec knee(Vec hip, Vec ankle) {
    Vec toAnkle = ankle - hip;
    const double reach = std::min(length(toAnkle), 0.999 * (kThigh + kShin));
    const Vec along = normalized(toAnkle);
    Vec ahead = Vec{0, 0, 1} - along * along.z;
    ahead = normalized(ahead);
    const double cosHip = std::clamp((kThigh * kThigh + reach * reach - kShin * kShin) / (2 * kThigh * reach), -1.0, 1.0);
    return hip + (along * cosHip + ahead * std::sqrt(1 - cosHip * cosHip)) * kThigh;
}

// Where a foot is relative to the hip along the walk, and how high it is lifted, for a walk
// cycle position c in 0..1: on the ground for the first half, swinging forward for the second.
void footOnCycle(double c, double stride, double* forward, double* lift) {
    if (c < 0.5) {
        *forward = stride / 2 - stride * (c / 0.5);
        *lift = 0;
    } else {
        const double u = (c - 0.5) / 0.5;
        *forward = -stride / 2 + stride * u * u * (3 - 2 * u);
        *lift = 0.07 * std::sin(kPi * u);
    }
}

class Builder {
public:
    Builder(const Performance& p) : p_(p) {
        forward_ = {std::sin(p.yaw), 0, std::cos(p.yaw)};
        lateral_ = {std::cos(p.yaw), 0, -std::sin(p.yaw)};
    }
    Point3 place(Vec v) const {
        const double s = kFigureHeight;
        return {p_.x + s * (v.x * lateral_.x + v.z * forward_.x), kGroundY - s * v.y,
                s * (v.x * lateral_.z + v.z * forward_.z)};
    }
    void cone(Vec a, Vec b, double ra, double rb, Material m, double folds = 0) {
        pose.parts.push_back({place(a), place(b), ra * kFigureHeight, rb * kFigureHeight, m, folds});
    }
    Pose pose;

private:
    const Performance& p_;
    Vec forward_, lateral_;
};

}  // namespace

Pose poseAt(double seconds, double aspect) {
    const Performance p = performanceAt(seconds, aspect);
    Builder body(p);
    body.pose.yaw = p.yaw;

    // Pelvis: lower while walking (legs apart), bobbing twice a cycle; down and back in the crouch.
    const double bob = -std::cos(4 * kPi * p.stepPhase);
    const double hipY = kHipHeight - p.walking * (0.022 - 0.01 * bob) - 0.2 * p.crouch;
    const Vec pelvis{0, hipY, -0.07 * p.crouch};
    const double lean = 0.07 * p.walking + 0.5 * p.crouch;
    const Vec up{0, std::cos(lean), std::sin(lean)};
    const Vec ahead{0, -std::sin(lean), std::cos(lean)};

    // Legs: feet planted on the floor in stance, the knee from the hip and the ankle.
    struct Leg {
        Vec hip, knee, ankle;
        double side;
    };
    Leg legs[2];
    double footForward[2];  // along the walk cycle, before the walk's weight: the arms swing by it
    for (int i = 0; i < 2; ++i) {
        const double side = i == 0 ? 1 : -1;
        double forward = 0, lift = 0;
        const double c = p.stepPhase + 0.5 * i;
        footOnCycle(c - std::floor(c), p.stride, &forward, &lift);
        footForward[i] = forward;
        forward = forward * p.walking + 0.05 * side * p.crouch;
        lift *= p.walking;
        Leg& leg = legs[i];
        leg.side = side;
        leg.hip = pelvis + Vec{side * kHipHalfWidth, -0.01, 0};
        leg.ankle = {side * (0.07 + 0.03 * p.crouch), kAnkleHeight + lift, forward};
        leg.knee = knee(leg.hip, leg.ankle);
    }

    // Arms: swing against the legs when walking, reach to the knees when crouching, and the
    // right arm (side -1) waves above the head.
    const Vec neckBase = pelvis + up * 0.29;
    struct Arm {
        Vec shoulder, elbow, wrist, fingers;
    };
    Arm arms[2];
    for (int i = 0; i < 2; ++i) {
        const double side = i == 0 ? 1 : -1;
        const double swing = -0.7 * footForward[i] / p.stride * p.walking;
        Arm& arm = arms[i];
        arm.shoulder = neckBase - up * 0.03 + Vec{side * kShoulderHalfWidth, 0, 0};
        Vec upper = hanging(swing + 0.4 * p.crouch + 0.07 * p.walking, 0.12 + 0.1 * p.crouch, side);
        Vec lower = bentForward(upper, 0.25 + 0.25 * std::max(0.0, swing) + 0.3 * p.crouch);
        if (side < 0 && p.wave > 0) {
            const double sway = 0.45 * std::sin(p.wavePhase);
            const Vec raised = normalized({side * 0.85, 0.55, 0.2});
            const Vec forearmUp = normalized({side * std::sin(0.15 + sway), std::cos(0.15 + sway), 0.15});
            upper = normalized(mix(upper, raised, p.wave));
            lower = normalized(mix(lower, forearmUp, p.wave));
        }
        arm.elbow = arm.shoulder + upper * kUpperArm;
        arm.wrist = arm.elbow + lower * kForearm;
        arm.fingers = arm.wrist + normalized(lower + ahead * 0.15) * kHand;
    }

    const Vec neckTop = neckBase + up * 0.06;
    const Vec head = neckTop + up * 0.05 + ahead * 0.012;
    body.pose.headCentre = body.place(head);
    body.pose.headRadius = kHeadRadius * kFigureHeight;

    // Trousers, belt and shirt.
    for (const Leg& leg : legs) {
        body.cone(leg.hip, leg.knee, 0.066, 0.047, Material::Trousers, 4.5);
        body.cone(leg.knee, leg.ankle, 0.046, 0.032, Material::Trousers, 5.5);
        const Vec toe = leg.ankle + Vec{0, -0.03, 0.11};
        body.cone(leg.ankle + Vec{0, -0.01, -0.03}, toe, 0.032, 0.024, Material::Shoe);
    }
    for (double side : {1.0, -1.0}) body.cone(pelvis + Vec{side * 0.04, -0.03, 0}, pelvis + up * 0.05 + Vec{side * 0.04, 0, 0}, 0.064, 0.064, Material::Trousers, 2);
    body.cone(pelvis + up * 0.055, pelvis + up * 0.07, 0.07, 0.07, Material::Belt);
    body.cone(pelvis + up * 0.08, pelvis + up * 0.19, 0.074, 0.078, Material::Shirt, 3);
    for (double side : {1.0, -1.0})
        body.cone(pelvis + up * 0.13 + Vec{side * 0.04, 0, 0}, neckBase - up * 0.035 + Vec{side * 0.05, 0, -0.005}, 0.064, 0.06,
                  Material::Shirt, 2.5);

    // Neck, head with hair, nose and ears.
    body.cone(neckBase - up * 0.02, neckTop, 0.033, 0.03, Material::Skin);
    body.cone(head, head - up * 0.05 + ahead * 0.022, kHeadRadius, 0.044, Material::Face);
    body.cone(head + up * 0.012 - ahead * 0.012, head + up * 0.012 - ahead * 0.012, kHeadRadius * 1.02, kHeadRadius * 1.02, Material::Hair);
    body.cone(head + ahead * 0.05 - up * 0.002, head + ahead * 0.068 - up * 0.022, 0.011, 0.012, Material::Skin);
    for (double side : {1.0, -1.0}) body.cone(head + Vec{side * 0.06, -0.008, -0.005}, head + Vec{side * 0.06, -0.025, -0.002}, 0.012, 0.01, Material::Skin);

    // Short sleeves, bare forearms and hands.
    for (const Arm& arm : arms) {
        body.cone(arm.shoulder, arm.shoulder + (arm.elbow - arm.shoulder) * 0.6, 0.047, 0.04, Material::Shirt, 2);
        body.cone(arm.shoulder, arm.elbow, 0.04, 0.033, Material::Skin);
        body.cone(arm.elbow, arm.wrist, 0.033, 0.024, Material::Skin);
        body.cone(arm.wrist, arm.fingers, 0.024, 0.018, Material::Skin);
    }
    return body.pose;
}

}  // namespace orvo::demo
