// Where and how pieces are born, on constructed fields: a disc-shaped performer, a uniform body
// velocity, a motion history and an effect picture.
#include "debris_fixture.h"

#include "support/gl_test_context.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvo;
using namespace orvo::test;

namespace {

enum Row { kFragment = 0, kSolid = 1, kViscous = 4, kSparks = 7, kDigital = 9 };

constexpr float kCx = 0.5f, kCy = 0.5f, kRadius = 0.25f;

// A disc performer, motion and an opaque effect everywhere, all pieces dead.
void performer(DebrisFixture& f, float bodyVx) {
    f.setDisc(kCx, kCy, kRadius);
    f.setBodyVelocity(bodyVx, 0.0f);
    f.setMotion([](float, float) { return 1.0f; });
    f.setPicture([](float, float) { return Rgba{0.8f, 0.6f, 0.2f, 1.0f}; });
    f.writePieces(Pieces{});
}

// Runs frames and hands every piece born in a frame to check (with the frame's seed); returns
// how many were born.
template <typename Check>
int countBirths(DebrisFixture& f, int row, int frames, Check&& check, float amount = 1.0f) {
    int births = 0;
    for (int frame = 0; frame < frames; ++frame) {
        const DebrisUniforms u = f.frame(row, amount);
        f.step(u);
        const Pieces pieces = f.readPieces();
        for (int i = 0; i < kDebrisPieces; ++i)
            if (pieces[i].spawned > 0.5f) {
                ++births;
                check(pieces[i], i, u.seed);
            }
    }
    return births;
}

// Distance from the disc centre in true proportions, and the outward normal as the simulation
// sees it (the gradient of the wide blur in uv, not corrected for aspect).
float discDistance(const DebrisFixture& f, float x, float y) { return std::hypot((x - kCx) * f.aspect(), y - kCy); }
float outwardNormalY(const DebrisFixture& f, float x, float y) {
    const float a2 = f.aspect() * f.aspect();
    const float nx = a2 * (x - kCx), ny = y - kCy;
    return ny / std::hypot(nx, ny);
}

}  // namespace

TEST(DebrisSpawn, MotionlessPerformerWithoutDripsNeverSheds) {
    DebrisFixture f;
    ASSERT_TRUE(f.ok());
    for (int row : {kFragment, kSolid, kSparks, kDigital}) {
        SCOPED_TRACE(kMaterialNames[row]);
        performer(f, 0.0f);
        EXPECT_EQ(countBirths(f, row, 40, [](const Piece&, int, float) {}), 0);
        for (const Piece& p : f.readPieces()) EXPECT_LE(p.life, 0.0f);
    }
    EXPECT_EQ(drainGLErrors(), "");
}

TEST(DebrisSpawn, ViscousOnASlowBodyOnlyDripsFromDownwardEdges) {
    DebrisFixture f;
    ASSERT_TRUE(f.ok());
    performer(f, 0.05f);  // 0.05 * 1.6 * aspect = 0.142 frame heights per second: below 0.15
    int births = 0;
    float chances = 0.0f;  // dead pieces times the birth chance amount * 0.6 * mSpawn
    for (int frame = 0; frame < 60; ++frame) {
        for (const Piece& p : f.readPieces()) chances += p.life <= 0.0f ? 0.6f : 0.0f;
        f.step(f.frame(kViscous, 1.0f));
        const Pieces pieces = f.readPieces();
        for (int i = 0; i < kDebrisPieces; ++i) {
            const Piece& p = pieces[i];
            if (p.spawned < 0.5f) continue;
            SCOPED_TRACE(i);
            ++births;
            EXPECT_FLOAT_EQ(p.vx, 0.0f);
            EXPECT_FLOAT_EQ(p.vy, -0.05f);
            EXPECT_EQ(p.z, 0.0f);
            EXPECT_EQ(p.vz, 0.0f);
            EXPECT_LT(outwardNormalY(f, p.x, p.y), -0.5f);  // the edge faces down
            EXPECT_NEAR(discDistance(f, p.x, p.y), kRadius, 0.07f);
        }
    }
    // A piece may drip in about one frame of four, and the lower edge is easy to find.
    EXPECT_GT(births, chances * 0.1f);
    EXPECT_LT(births, chances * 0.4f);
    EXPECT_EQ(drainGLErrors(), "");
}

TEST(DebrisSpawn, BirthsNeedOpaqueEffectSilhouetteAndRecentMotion) {
    DebrisFixture f;
    ASSERT_TRUE(f.ok());
    performer(f, 0.5f);
    // Solid effect only on the left half, recent motion only in the top half.
    f.setPicture([](float u, float) { return u < 0.5f ? Rgba{0.8f, 0.6f, 0.2f, 1.0f} : Rgba{0.2f, 0.1f, 0.0f, 0.3f}; });
    f.setMotion([](float, float v) { return v > 0.5f ? 1.0f : 0.1f; });
    const float texel = 1.0f / 54.0f;
    const DebrisMaterial& solid = kMaterialTable[kSolid];
    const int births = countBirths(f, kSolid, 30, [&](const Piece& p, int i, float) {
        SCOPED_TRACE(i);
        EXPECT_LT(p.x, 0.5f + texel);
        EXPECT_GT(p.y, 0.5f - texel);
        EXPECT_NEAR(discDistance(f, p.x, p.y), kRadius, 0.065f + texel);
        // A newborn as the material makes it.
        EXPECT_EQ(p.life, 1.0f);
        EXPECT_GE(p.grav, solid.mG * 0.8f - 1e-4f);
        EXPECT_LE(p.grav, solid.mG * 1.2f + 1e-4f);
        EXPECT_GE(p.size, solid.mSizeMin * 0.4f - 1e-6f);
        EXPECT_LE(p.size, solid.mSizeMax * 2.0f + 1e-6f);
        EXPECT_GE(p.lifeS, 0.6f - 1e-5f);
        EXPECT_LE(p.lifeS, 1.4f + 1e-5f);
        EXPECT_GE(p.phase, 0.0f);
        EXPECT_LT(p.phase, 97.0f);
    });
    EXPECT_GT(births, 5);
    EXPECT_EQ(drainGLErrors(), "");
}

TEST(DebrisSpawn, BodySpeedOf015FrameHeightsPerSecondStartsTheShedding) {
    DebrisFixture f;
    ASSERT_TRUE(f.ok());
    struct Case {
        float bodyVx;  // uv per second; the simulation's speed is bodyVx * 1.6 * aspect
        bool sheds;
    };
    for (const Case c : {Case{0.0f, false}, Case{0.05f, false}, Case{0.06f, true}, Case{-0.5f, true}}) {
        SCOPED_TRACE(c.bodyVx);
        performer(f, c.bodyVx);
        EXPECT_EQ(countBirths(f, kSolid, 30, [](const Piece&, int, float) {}) > 0, c.sheds);
    }
}

TEST(DebrisSpawn, NoDebrisAmountNoBirths) {
    DebrisFixture f;
    ASSERT_TRUE(f.ok());
    performer(f, 0.5f);
    EXPECT_EQ(countBirths(f, kSolid, 30, [](const Piece&, int, float) {}, 0.0f), 0);
}

TEST(DebrisSpawn, BirthChanceIsCappedBelowCertainty) {
    DebrisFixture f;
    ASSERT_TRUE(f.ok());
    performer(f, 0.5f);
    // Sand Dust at full amount: 1 * 0.6 * 3 is far above the cap of 0.95.
    int born = 0, barred = 0;
    for (int frame = 0; frame < 3; ++frame) {
        f.writePieces(Pieces{});
        const DebrisUniforms u = f.frame(8, 1.0f);
        f.step(u);
        const Pieces pieces = f.readPieces();
        for (int i = 0; i < kDebrisPieces; ++i) {
            const float chance = h21(static_cast<float>(i), u.seed);
            if (chance > 0.96f) {
                ++barred;
                EXPECT_EQ(pieces[i].spawned, 0.0f) << i;
            }
            born += pieces[i].spawned > 0.5f;
        }
    }
    EXPECT_GT(barred, 0);
    EXPECT_GT(born, 3 * kDebrisPieces / 2);
}

TEST(DebrisSpawn, ABornPieceDoesNotMoveInItsBirthFrame) {
    DebrisFixture f;
    ASSERT_TRUE(f.ok());
    performer(f, 0.5f);
    int checked = 0;
    for (int frame = 0; frame < 20 && checked == 0; ++frame) {
        f.step(f.frame(kFragment, 1.0f));
        const Pieces born = f.readPieces();
        f.step(f.frame(kFragment, 0.0f));
        const Pieces next = f.readPieces();
        for (int i = 0; i < kDebrisPieces; ++i) {
            const Piece& p = born[i];
            if (p.spawned < 0.5f) continue;
            SCOPED_TRACE(i);
            ++checked;
            // Velocities are set, but nothing has been integrated yet.
            EXPECT_EQ(p.life, 1.0f);
            EXPECT_EQ(p.z, 0.0f);
            EXPECT_EQ(p.ang, 0.0f);
            EXPECT_EQ(p.tilt, 0.0f);
            EXPECT_GT(std::hypot(p.vx, p.vy), 0.0f);
            // The frame after, it flies.
            EXPECT_LT(next[i].life, 1.0f);
            EXPECT_EQ(next[i].spawned, 0.0f);
            EXPECT_NE(next[i].x, p.x);
            EXPECT_NEAR(next[i].z, next[i].vz / 60.0f, 1e-6f);  // z starts from 0 after the birth frame
        }
    }
    EXPECT_GT(checked, 0);
}

TEST(DebrisSpawn, InertiaZeroLeavesOnlyTheSmallRandomVelocity) {
    DebrisFixture f;
    ASSERT_TRUE(f.ok());
    performer(f, 1.0f);
    int births = 0;
    for (int frame = 0; frame < 20; ++frame) {
        DebrisUniforms u = f.frame(kSolid, 1.0f);
        u.inertia = 0.0f;
        f.step(u);
        for (const Piece& p : f.readPieces()) {
            if (p.spawned < 0.5f) continue;
            ++births;
            // (h - 0.5) * 0.14 * (0.5 + strong), light pieces flung up to 1 / sqrt(0.4) harder.
            EXPECT_LE(std::fabs(p.vy), 0.07f * 1.5f / std::sqrt(0.4f) + 1e-4f);
            EXPECT_EQ(p.vz, 0.0f);
        }
    }
    EXPECT_GT(births, 0);
}
