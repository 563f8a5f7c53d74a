#include "demo_timeline.h"

#include <algorithm>
#include <cmath>

namespace orvo::demo {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The loop, in seconds. The walk in starts half a second before the loop does (its last half
// second is the performer entering from the left), so the first frame already shows a body.
constexpr double kWalkInStart = -0.5, kWalkInEnd = 2.0;  // then an abrupt stop
constexpr double kFaceFrontStart = 1.9, kFaceFrontEnd = 2.4;
constexpr double kWaveUp = 2.3, kWaveDown = 4.2;
constexpr double kWaveHz = 2.2;
constexpr double kSpinStart = 4.2, kSpinEnd = 5.2;  // a full turn, ending three-quarter right
constexpr double kCrouchStart = 5.2, kCrouchEnd = 6.4;
constexpr double kFaceRightStart = 6.2, kFaceRightEnd = 6.6;
constexpr double kWalkOutStart = 6.4, kWalkOutEnd = 8.5;
constexpr double kBrake = 0.3;  // seconds to stop or to get going

constexpr double kStride = 0.30;      // figure heights per step
constexpr double kOffstage = 0.22;    // picture heights beyond the edge where the walks begin and end

constexpr double kFaceRight = kPi / 2;
constexpr double kFaceFront = 0.35;                // a little towards the right
constexpr double kAfterSpin = kFaceFront - 2 * kPi + 0.7;  // through the left and the back

double smoothstep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Distance covered after t of a walk of the given length and duration that keeps a constant pace
// and either brakes to a stop over its last kBrake seconds or gets going over its first.
double walkedDistance(double t, double length, double duration, bool brakesAtEnd) {
    const double speed = length / (duration - kBrake / 2);
    t = std::clamp(t, 0.0, duration);
    if (brakesAtEnd) {
        const double left = duration - t;
        return left < kBrake ? length - speed * left * left / (2 * kBrake) : speed * t;
    }
    return t < kBrake ? speed * t * t / (2 * kBrake) : speed * (t - kBrake / 2);
}

}  // namespace

Performance performanceAt(double seconds, double aspect) {
    double t = std::fmod(seconds, kLoopSeconds);
    if (t < 0) t += kLoopSeconds;
    if (t >= kLoopSeconds + kWalkInStart) t -= kLoopSeconds;

    const double enterX = -kOffstage, standX = 0.45 * aspect, exitX = aspect + kOffstage;
    const double stepLength = 2 * kStride * kFigureHeight;  // picture heights per walk cycle

    Performance p;
    p.stride = kStride;
    if (t < kWalkOutStart) {
        const double walked = walkedDistance(t - kWalkInStart, standX - enterX, kWalkInEnd - kWalkInStart, true);
        p.x = enterX + walked;
        p.stepPhase = walked / stepLength;
        p.walking = 1 - smoothstep(kWalkInEnd - 0.15, kWalkInEnd + 0.15, t);
    } else {
        const double walked = walkedDistance(t - kWalkOutStart, exitX - standX, kWalkOutEnd - kWalkOutStart, false);
        p.x = standX + walked;
        p.stepPhase = walked / stepLength;
        p.walking = smoothstep(kWalkOutStart, kWalkOutStart + 0.25, t);
    }

    p.yaw = kFaceRight;
    p.yaw += (kFaceFront - kFaceRight) * smoothstep(kFaceFrontStart, kFaceFrontEnd, t);
    p.yaw += (kAfterSpin - kFaceFront) * smoothstep(kSpinStart, kSpinEnd, t);
    p.yaw += (kFaceRight - 2 * kPi - kAfterSpin) * smoothstep(kFaceRightStart, kFaceRightEnd, t);

    p.wave = smoothstep(kWaveUp, kWaveUp + 0.35, t) * (1 - smoothstep(kWaveDown - 0.35, kWaveDown, t));
    p.wavePhase = 2 * kPi * kWaveHz * (t - kWaveUp);

    const double down = 0.45, hold = 0.3;
    p.crouch = smoothstep(kCrouchStart, kCrouchStart + down, t) *
               (1 - smoothstep(kCrouchStart + down + hold, kCrouchEnd, t));
    return p;
}

}  // namespace orvo::demo
