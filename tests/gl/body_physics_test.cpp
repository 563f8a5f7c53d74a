// Body physics on a real field: a soft disc moved by hand through the stabilised mask field,
// the velocity and spring displacement read back and compared with the motion that made them.
// Every frame also runs, from the same state, through the literal program on a bench of its own,
// and the physics pass must match it.
#include "pipeline/body_physics.h"
#include "support/field_pass_bench.h"
#include "support/gl_test_context.h"
#include "support/literal_body_physics.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvo;
using test::Picture;

namespace {

constexpr int kFieldHeight = 64;
constexpr float kSoftness = 6.0f;  // half width of the disc's soft edge, texels

// The disc's mask at texel (x, y) when its centre is at (cx, cy) texels.
float discMask(float cx, float cy, float radius, int x, int y) {
    const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
    return 1.0f - test::smoothstepRef(radius - kSoftness, radius + kSoftness, d);
}

// How far the physics pass strays from the literal program: the worst texel of body velocity
// (r, g) and of displacement (b, a), each taken as a vector, in units of the allowed difference,
// 1e-3 of the literal vector's length or 1e-5, whichever is larger; 1 or less passes. Vectors
// rather than components: where an edge runs along the motion the flow's across-edge component
// is small and ill-conditioned, and rounding alone moves it by more than 1e-3 of itself.
float strayFromLiteral(const Picture& fast, const Picture& literal) {
    float worst = 0;
    for (size_t i = 0; i < fast.size(); i += 2) {
        const float allowed = std::max(1e-3f * std::hypot(literal[i], literal[i + 1]), 1e-5f);
        worst = std::max(worst, std::hypot(fast[i] - literal[i], fast[i + 1] - literal[i + 1]) / allowed);
    }
    return worst;
}

// Gives `to` the physics state of `from`: both pairs' latest targets, the index and the warm-up.
void copyPhysicsState(const FieldTargets& from, FieldTargets& to) {
    to.physics.index = from.physics.index;
    to.physics.warm = from.physics.warm;
    test::upload(to.physics.latest(), test::readBack(from.physics.latest()));
    test::upload(to.physics.latestSpring(), test::readBack(from.physics.latestSpring()));
}

struct PhysicsRig {
    explicit PhysicsRig(int h = kFieldHeight, float r = 14.0f)
        : bench(h), literalBench(h), height(h), radius(r), cy(h * 0.5f) {}
    test::FieldPassBench bench;
    test::FieldPassBench literalBench;  // the same frames through the literal program
    int height;
    float radius;           // texels
    BodyPhysics physics;
    test::LiteralBodyPhysics literal;
    float cx = 150.0f, cy;  // disc centre, texels
    float worstStray = 0;   // strayFromLiteral over every frame so far
    int frames = 0;

    bool ready() { return bench.ready() && literalBench.ready() && physics.compile() && literal.compile(); }
    // One frame with this stabilised field through the physics pass, and from the same state
    // through the literal program; the physics pair read back.
    Picture frameWith(const Picture& field, float inertia) {
        copyPhysicsState(bench.fields, literalBench.fields);
        for (test::FieldPassBench* b : {&bench, &literalBench}) {
            test::upload(b->fields.field.latest(), field);
            b->ctx.clock.dt = 1.0f / 60.0f;
            b->ctx.params.inertia = inertia;
        }
        physics.draw(bench.ctx, bench.fields);
        literal.draw(literalBench.ctx, literalBench.fields);
        const Picture p = test::readBack(bench.fields.physics.latest());
        const float stray = strayFromLiteral(p, test::readBack(literalBench.fields.physics.latest()));
        EXPECT_LE(stray, 1.0f) << "physics pass against the literal program, frame " << frames;
        worstStray = std::max(worstStray, stray);
        ++frames;
        return p;
    }
    // The stabilised field with the disc at its place.
    Picture discField() const {
        return test::makePicture(kFieldWidth, height, [&](int x, int y) {
            const float m = discMask(cx, cy, radius, x, y);
            return std::array<float, 4>{m, m, m, 0.5f * m};
        });
    }
    // One frame with the disc in the field.
    Picture frame(float inertia) { return frameWith(discField(), inertia); }
    // Another field height on both benches: every field target is rebuilt.
    bool resize(int h) {
        height = h;
        cy = h * 0.5f;
        for (test::FieldPassBench* b : {&bench, &literalBench}) {
            if (!b->fields.ensure(kFieldWidth, h, true, true)) return false;
            b->ctx.fieldTexel[1] = 1.0f / static_cast<float>(h);
        }
        return true;
    }
    // Advances the disc by a velocity in uv per second over one 60 fps frame.
    void move(float vu, float vv) {
        cx += vu * kFieldWidth / 60.0f;
        cy += vv * height / 60.0f;
    }
    ~PhysicsRig() {
        physics.release();
        literal.release();
        ::testing::Test::RecordProperty("worst_stray_from_literal", std::to_string(worstStray));
    }
};

float channel(const Picture& p, int x, int y, int c) { return test::texel(p, kFieldWidth, x, y, c); }

// Mean body velocity over the disc's soft edge, in uv per second, and over the part of the edge
// that faces the motion (normal within 20 degrees of it), where the motion is observable: along
// the rest of the edge optical flow only sees the component across the edge.
struct EdgeVelocity {
    float band[2] = {0, 0};
    float facing[2] = {0, 0};
};

EdgeVelocity edgeVelocity(const Picture& p, const PhysicsRig& rig, float vu, float vv) {
    double b[3] = {0, 0, 0}, f[3] = {0, 0, 0};
    const float mx = vu * kFieldWidth, my = vv * rig.height;  // the motion in texels
    for (int y = 0; y < rig.height; ++y)
        for (int x = 0; x < kFieldWidth; ++x) {
            const float m = discMask(rig.cx, rig.cy, rig.radius, x, y);
            if (m < 0.1f || m > 0.9f) continue;
            const float vx = channel(p, x, y, 0), vy = channel(p, x, y, 1);
            b[0] += vx, b[1] += vy, b[2] += 1;
            const float nx = x + 0.5f - rig.cx, ny = y + 0.5f - rig.cy;
            if (std::fabs(nx * mx + ny * my) >= std::cos(0.349f) * std::hypot(nx, ny) * std::hypot(mx, my))
                f[0] += vx, f[1] += vy, f[2] += 1;
        }
    EdgeVelocity e;
    for (int i = 0; i < 2; ++i) {
        e.band[i] = static_cast<float>(b[i] / std::max(1.0, b[2]));
        e.facing[i] = static_cast<float>(f[i] / std::max(1.0, f[2]));
    }
    return e;
}

float angleDegrees(const float v[2], float tu, float tv) {
    const float c = (v[0] * tu + v[1] * tv) / (std::hypot(v[0], v[1]) * std::hypot(tu, tv) + 1e-12f);
    return std::acos(std::clamp(c, -1.0f, 1.0f)) * 57.29578f;
}

float magnitudeRatio(const float v[2], float tu, float tv) { return std::hypot(v[0], v[1]) / std::hypot(tu, tv); }

float largestDisplacement(const Picture& p) {
    float d = 0;
    for (size_t i = 0; i < p.size(); i += 4) d = std::max({d, std::fabs(p[i + 2]), std::fabs(p[i + 3])});
    return d;
}

}  // namespace

TEST(BodyPhysics, UniformFieldGivesNoVelocityOrDisplacement) {
    PhysicsRig rig(16);
    ASSERT_TRUE(rig.ready());
    for (int frame = 0; frame < 6; ++frame) {
        // Uniform in space, flickering in time: change without structure is no motion.
        const float level = frame % 2 ? 0.7f : 0.4f;
        const Picture phys = rig.frameWith(test::uniformPicture(kFieldWidth, 16, {level, level, level, 0.5f * level}), 1.0f);
        const Picture physV = test::readBack(rig.bench.fields.physics.latestSpring());
        for (size_t i = 0; i < phys.size(); i += 4) {
            ASSERT_EQ(phys[i], 0.0f) << frame;
            ASSERT_EQ(phys[i + 1], 0.0f);
            ASSERT_EQ(phys[i + 2], 0.0f);
            ASSERT_EQ(phys[i + 3], 0.0f);
            ASSERT_EQ(physV[i], 0.0f);
            ASSERT_EQ(physV[i + 1], 0.0f);
            ASSERT_NEAR(physV[i + 2], level, 1e-3) << "the signal is stored for the next frame";
        }
    }
    EXPECT_EQ(test::drainGLErrors(), "");
}

// A disc round on a 16:9 screen (square field texels), translating steadily from the first
// frame on; measured once the velocity has settled.
TEST(BodyPhysics, TranslatingDiscGivesItsVelocityAlongTheEdgeFacingTheMotion) {
    struct Motion {
        float vu, vv;  // uv per second
    } motions[] = {{0.3f, 0.0f}, {-0.2f, 0.3f}};
    for (const Motion& m : motions) {
        SCOPED_TRACE(::testing::Message() << "motion " << m.vu << ", " << m.vv);
        PhysicsRig rig(270);
        ASSERT_TRUE(rig.ready());
        Picture p;
        for (int frame = 0; frame < 7; ++frame) {
            rig.move(m.vu, m.vv);
            p = rig.frame(1.0f);
            if (frame < 2) {
                EXPECT_EQ(largestDisplacement(p), 0.0f) << "warm-up frame " << frame;
            }
        }
        const EdgeVelocity e = edgeVelocity(p, rig, m.vu, m.vv);
        const float facingAngle = angleDegrees(e.facing, m.vu, m.vv), facingRatio = magnitudeRatio(e.facing, m.vu, m.vv);
        const float bandAngle = angleDegrees(e.band, m.vu, m.vv), bandRatio = magnitudeRatio(e.band, m.vu, m.vv);
        const std::string name = std::to_string(m.vu) + "_" + std::to_string(m.vv);
        RecordProperty("facing_angle_deg_" + name, std::to_string(facingAngle));
        RecordProperty("facing_magnitude_ratio_" + name, std::to_string(facingRatio));
        RecordProperty("band_angle_deg_" + name, std::to_string(bandAngle));
        RecordProperty("band_magnitude_ratio_" + name, std::to_string(bandRatio));
        EXPECT_LT(facingAngle, 20.0f);
        EXPECT_NEAR(facingRatio, 1.0f, 0.3f);
        // Over the whole edge the direction holds, but the magnitude is about half to three
        // quarters of the truth: where the edge runs along the motion nothing is seen to move.
        EXPECT_LT(bandAngle, 20.0f);
        EXPECT_GT(bandRatio, 0.4f);
        EXPECT_LT(bandRatio, 1.0f);
    }
    EXPECT_EQ(test::drainGLErrors(), "");
}

// The disc starts at frame 5, moves at 0.3 uv/s and stops at frame 20. The spring is watched on
// the disc's axis at the edge that faces the motion, where the disc starts and where it stops.
TEST(BodyPhysics, SpringLagsAgainstTheAccelerationThenOvershoots) {
    constexpr int kStart = 5, kStop = 20, kFrames = 58, kHeight = 32;
    constexpr float kDiscRadius = 10.0f;
    const float step = 0.3f * kFieldWidth / 60.0f;  // texels per frame
    const int startTexel = static_cast<int>(150.0f + kDiscRadius);
    const int stopTexel = static_cast<int>(150.0f + (kStop - kStart) * step + kDiscRadius);
    // Inertia 0 and 2 only need the start: the spring stays at rest, or reaches its limit.
    for (float inertia : {0.0f, 1.0f, 2.0f}) {
        SCOPED_TRACE(::testing::Message() << "Inertia " << inertia);
        PhysicsRig rig(kHeight, kDiscRadius);
        ASSERT_TRUE(rig.ready());
        std::vector<float> atStart, atStop;
        float largest = 0, fastest = 0;
        const int frames = inertia == 1.0f ? kFrames : kStart + 15;
        for (int frame = 0; frame < frames; ++frame) {
            if (frame >= kStart && frame < kStop) rig.move(0.3f, 0.0f);
            const Picture p = rig.frame(inertia);
            atStart.push_back(channel(p, startTexel, kHeight / 2, 2));
            atStop.push_back(channel(p, stopTexel, kHeight / 2, 2));
            largest = std::max(largest, largestDisplacement(p));
            fastest = std::max(fastest, channel(p, startTexel, kHeight / 2, 0));
        }
        EXPECT_GT(fastest, 0.2f) << "the body moved";
        if (inertia == 0.0f) {
            EXPECT_EQ(largest, 0.0f) << "an undriven spring stays at rest";
            continue;
        }
        // Half floats hold 0.08 as 0.080017.
        EXPECT_LE(largest, 0.0801f);
        if (inertia == 2.0f) {
            EXPECT_GT(largest, 0.079f) << "driven hard, the displacement reaches its limit";
            continue;
        }

        // Start: the +x acceleration pushes the displacement to -x first, then it swings over.
        const auto startLow = std::min_element(atStart.begin(), atStart.end());
        EXPECT_LT(*startLow, -0.02f);
        for (auto it = atStart.begin(); it != startLow; ++it) EXPECT_LE(*it, 0.0f) << "frame " << it - atStart.begin();
        EXPECT_GT(*std::max_element(startLow, atStart.end()), 0.01f) << "no overshoot after the start";

        // Stop: the -x deceleration pushes the displacement towards +x, past zero, and back.
        const float atStopFrame = atStop[kStop - 1];
        const auto stopHigh = std::max_element(atStop.begin() + kStop, atStop.end());
        RecordProperty("start_low", std::to_string(*startLow));
        RecordProperty("start_overshoot", std::to_string(*std::max_element(startLow, atStart.end())));
        RecordProperty("stop_high", std::to_string(*stopHigh));
        RecordProperty("stop_swing_back", std::to_string(*std::min_element(stopHigh, atStop.end())));
        RecordProperty("largest", std::to_string(largest));
        EXPECT_GT(*stopHigh, 0.005f);
        EXPECT_GT(*stopHigh - atStopFrame, 0.02f);
        EXPECT_LT(*std::min_element(stopHigh, atStop.end()), 0.0f) << "no swing back after the stop";
    }
    EXPECT_EQ(test::drainGLErrors(), "");
}

TEST(BodyPhysics, FirstTwoFramesAfterReallocationAreZero) {
    PhysicsRig rig;
    ASSERT_TRUE(rig.ready());
    for (int frame = 0; frame < 6; ++frame) {
        rig.move(0.3f, 0.0f);
        rig.frame(1.0f);
    }
    // Another aspect: the field targets are rebuilt and the physics restarts.
    ASSERT_TRUE(rig.resize(48));
    for (int frame = 0; frame < 3; ++frame) {
        rig.move(0.3f, 0.0f);
        const Picture p = rig.frame(1.0f);
        float largestVelocity = 0;
        for (size_t i = 0; i < p.size(); i += 4) largestVelocity = std::max({largestVelocity, std::fabs(p[i]), std::fabs(p[i + 1])});
        if (frame < 2) {
            EXPECT_EQ(largestVelocity, 0.0f) << frame;
            EXPECT_EQ(largestDisplacement(p), 0.0f) << frame;
        } else {
            EXPECT_GT(largestVelocity, 0.1f);
            EXPECT_GT(largestDisplacement(p), 0.0f);
        }
    }
    EXPECT_EQ(test::drainGLErrors(), "");
}

// The reference drawn once with both halves as outputs writes, to the bit, what its two
// single-output passes write, over the frames of a disc that starts moving: the tests that
// compare with it draw it once.
TEST(BodyPhysics, LiteralProgramWritesTheSameInOnePassAsInItsTwo) {
    PhysicsRig rig(32, 10.0f);
    ASSERT_TRUE(rig.ready());
    FieldTargets& one = rig.bench.fields;
    FieldTargets& two = rig.literalBench.fields;
    for (int frame = 0; frame < 6; ++frame) {
        if (frame >= 2) rig.move(0.3f, 0.0f);
        copyPhysicsState(one, two);
        for (test::FieldPassBench* b : {&rig.bench, &rig.literalBench}) {
            test::upload(b->fields.field.latest(), rig.discField());
            b->ctx.clock.dt = 1.0f / 60.0f;
            b->ctx.params.inertia = 2.0f;
        }
        rig.literal.draw(rig.bench.ctx, one, test::LiteralBodyPhysics::Passes::One);
        rig.literal.draw(rig.literalBench.ctx, two, test::LiteralBodyPhysics::Passes::Two);
        EXPECT_TRUE(test::readBack(one.physics.latest()) == test::readBack(two.physics.latest())) << "frame " << frame;
        EXPECT_TRUE(test::readBack(one.physics.latestSpring()) == test::readBack(two.physics.latestSpring())) << "frame " << frame;
    }
    EXPECT_GT(largestDisplacement(test::readBack(one.physics.latest())), 0.01f) << "the spring was driven";
    EXPECT_EQ(test::drainGLErrors(), "");
}
