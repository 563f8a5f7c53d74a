// How live pieces fly: drag and gravity against a CPU reference, the floor, the frame sides,
// the death bounds and the body.
#include "debris_fixture.h"

#include "support/gl_test_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace orvo;
using namespace orvo::test;

namespace {

// Indices into kMaterialTable and kMaterialNames for the rows these tests use.
enum Row { kFragment = 0, kSolid = 1, kViscous = 4, kGasFire = 5, kLight = 6, kSparks = 7 };

// The same 1/60 s step that DebrisFixture::frame hands to each frame.
constexpr float kDt = 1.0f / 60.0f;

// The simulation's update of a live piece away from the body and without buffeting, in float.
void referenceStep(Piece& p, const DebrisMaterial& m, float mCollide, float mFloor) {
    if (p.life <= 0.0f) return;  // dead pieces keep their fields while nothing is born
    const float sizeMid = 0.5f * (m.mSizeMin + m.mSizeMax);
    // Drag time grows with size relative to the material's mid size, clamped to [0.35, 2.8]. For
    // example, a piece four times the mid size gets 2.8 times mTau.
    const float tau = m.mTau * std::clamp(p.size / std::max(sizeMid, 1e-4f), 0.35f, 2.8f);
    const float k = std::exp(-kDt / tau);
    // gvy is the terminal velocity, where drag balances gravity. A negative grav gives a positive
    // gvy, which makes the piece rise.
    const float gvy = -p.grav * tau;
    const float ux = p.vx, uy = p.vy;
    p.vx = ux * k;
    p.vy = gvy + (uy - gvy) * k;
    p.x += ux * tau * (1.0f - k);
    p.y += gvy * kDt + (uy - gvy) * tau * (1.0f - k);
    // The floor acts only with the floor uniform above 0.5, collision on and gravity pulling down
    // by more than 0.05.
    if (mFloor > 0.5f && mCollide > 0.0f && p.grav > 0.05f) {
        // The floor line is lifted by half the size so the piece rests on it; a size of 0.02 gives
        // 0.04.
        const float fy = 0.03f + 0.5f * p.size;
        if (p.y < fy) {
            p.y = fy;
            // A rebound is applied only while moving down, scaled by restitution, and a rebound
            // under 0.06 is cut to rest. Impact also takes friction from vx and damps the spin and
            // tilt speed.
            if (p.vy < 0.0f) {
                p.vy = -p.vy * m.mRest;
                if (p.vy < 0.06f) p.vy = 0.0f;
                p.vx *= 1.0f - 0.7f * m.mFric;
                p.spin *= 0.4f;
                p.tspd *= 0.3f;
            }
            // Sliding friction applies on every frame the piece sits on the floor, not only on
            // impact.
            p.vx *= std::exp(-kDt * 6.0f * m.mFric);
            // Tilt moves a quarter of the way toward the nearest multiple of pi each frame, so a
            // resting piece settles flat.
            p.tilt += (std::floor(p.tilt / 3.14159f + 0.5f) * 3.14159f - p.tilt) * 0.25f;
        }
    }
    if (mCollide > 0.0f) {
        // Only a piece moving outward is clamped and mirrored, so a piece already returning from
        // beyond a side is not flipped back again.
        if (p.x < 0.0f && p.vx < 0.0f) p.x = 0.0f, p.vx = -p.vx * m.mRest;
        if (p.x > 1.0f && p.vx > 0.0f) p.x = 1.0f, p.vx = -p.vx * m.mRest;
    }
    p.vz *= k;
    // Depth uses the same drag factor k as x and y, then is clamped to [-1.1, 3].
    p.z = std::clamp(p.z + p.vz * kDt, -1.1f, 3.0f);
    p.ang += p.spin * kDt;
    p.spin *= std::exp(-kDt / 1.5f);
    p.tilt += p.tspd * kDt;
    p.tspd *= std::exp(-kDt / 2.0f);
    // Life falls by dt / (mLife * lifeS) per frame; with mLife 2.2 and lifeS 1 that is 1/132.
    p.life -= kDt / (m.mLife * p.lifeS);
    // The bounds are checked after the wall clamps, so a piece stopped at a side survives.
    if (p.x < -0.2f || p.x > 1.2f || p.y < -0.2f || p.y > 1.35f) p.life = 0.0f;
    p.life = std::max(p.life, 0.0f);
}

// No performer, nothing to be born from.
void emptyStage(DebrisFixture& f) {
    // Radius 0 leaves the mask empty; together with zero velocity, motion and a transparent
    // picture, the tests rely on this stage to spawn nothing new.
    f.setDisc(0.5f, 0.5f, 0.0f);
    f.setBodyVelocity(0.0f, 0.0f);
    f.setMotion([](float, float) { return 0.0f; });
    f.setPicture([](float, float) { return Rgba{0, 0, 0, 0}; });
}

// An amount of 0 asks for no new debris, so only the pieces written by the test move.
DebrisUniforms still(DebrisFixture& f, int row, float collide = 1.0f) { return f.frame(row, 0.0f, collide); }

}  // namespace

TEST(DebrisFlight, MatchesTheReferenceUpdateOverManySteps) {
    DebrisFixture f;
    ASSERT_TRUE(f.ok());
    emptyStage(f);
    for (int row : {kViscous, kSolid, kSparks, kFragment}) {
        SCOPED_TRACE(kMaterialNames[row]);
        // Value-initialised, so every other piece has life 0 and stays dead.
        Pieces pieces{};
        Piece& thrown = pieces[3];
        thrown = livePiece(0.3f, 0.6f, 0.012f);
        thrown.vx = 0.4f, thrown.vy = 0.8f, thrown.grav = 4.9f, thrown.lifeS = 1.4f;
        thrown.z = 0.1f, thrown.vz = -0.2f, thrown.spin = 1.0f, thrown.tspd = 0.5f, thrown.tilt = 0.2f;
        Piece& drifting = pieces[50];
        drifting = livePiece(0.95f, 0.3f, 0.03f);
        drifting.vx = 0.6f, drifting.grav = 0.08f, drifting.lifeS = 1.4f;  // hits the right side
        Piece& big = pieces[95];
        big = livePiece(0.5f, 0.2f, 0.06f);  // heavy: its drag time is capped at 2.8 times
        big.vy = -0.5f, big.grav = 6.0f, big.lifeS = 1.4f;
        f.writePieces(pieces);
        const DebrisMaterial& m = kMaterialTable[row];
        // Each step from the state the GPU reached: exp and the drag terms differ in the last bits
        // between the two, and over many steps that adds up.
        bool sawFloor = false, sawWall = false;
        for (int step = 0; step < 80; ++step) {
            f.step(still(f, row));
            const Pieces gpu = f.readPieces();
            for (int i : {3, 50, 95}) {
                Piece e = pieces[i];
                // The reference is run with the floor on and the material's own collision value.
                referenceStep(e, m, m.mCollide, 1.0f);
                const Piece& a = gpu[i];
                SCOPED_TRACE(::testing::Message() << "piece " << i << " step " << step);
                ASSERT_NEAR(a.x, e.x, 2e-5f);
                ASSERT_NEAR(a.y, e.y, 2e-5f);
                ASSERT_NEAR(a.vx, e.vx, 1e-4f);
                ASSERT_NEAR(a.vy, e.vy, 1e-4f);
                ASSERT_NEAR(a.life, e.life, 1e-5f);
                ASSERT_NEAR(a.z, e.z, 1e-5f);
                ASSERT_NEAR(a.vz, e.vz, 1e-5f);
                ASSERT_NEAR(a.ang, e.ang, 1e-4f);
                ASSERT_NEAR(a.spin, e.spin, 1e-4f);
                ASSERT_NEAR(a.tilt, e.tilt, 1e-4f);
                ASSERT_NEAR(a.tspd, e.tspd, 1e-4f);
                // Exact equality holds only on frames where the floor clamp stored the floor line
                // itself into y.
                sawFloor = sawFloor || (a.life > 0.0f && a.y == 0.03f + 0.5f * a.size);
                sawWall = sawWall || (a.life > 0.0f && a.x == 1.0f);
            }
            // The next reference step starts from the GPU state, so per-step differences are
            // checked without being compounded.
            pieces = gpu;
        }
        // Each material's run must meet both the floor (piece 3 or 95) and the right side (piece
        // 50) for the test to cover those branches.
        EXPECT_TRUE(sawFloor);
        EXPECT_TRUE(sawWall);
    }
    EXPECT_EQ(drainGLErrors(), "");
}

TEST(DebrisFlight, FloorWithoutRestitutionStopsAFallingPieceAtOnce) {
    DebrisFixture f;
    ASSERT_TRUE(f.ok());
    emptyStage(f);
    Pieces pieces{};
    pieces[0] = livePiece(0.5f, 0.05f, 0.01f);
    pieces[0].vx = 0.2f, pieces[0].vy = -1.0f, pieces[0].grav = 4.9f, pieces[0].lifeS = 1.4f;
    f.writePieces(pieces);
    // 0.03 + 0.005 = 0.035, below the start height of 0.05, so at -1 per second the first step
    // already crosses the floor line.
    const float fy = 0.03f + 0.5f * 0.01f;
    f.step(still(f, kViscous));
    Piece p = f.readPieces()[0];
    EXPECT_FLOAT_EQ(p.y, fy);
    EXPECT_EQ(p.vy, 0.0f);
    float vx = p.vx;
    for (int step = 0; step < 30; ++step) {
        f.step(still(f, kViscous));
        p = f.readPieces()[0];
        ASSERT_FLOAT_EQ(p.y, fy);
        ASSERT_EQ(p.vy, 0.0f);
        // While y and vy stay pinned to the floor, the per-frame friction must keep shrinking vx.
        ASSERT_LT(p.vx, vx);  // sliding friction
        vx = p.vx;
    }
}

TEST(DebrisFlight, BouncesOnTheFloorDieOutWithRestitution045) {
    DebrisFixture f;
    ASSERT_TRUE(f.ok());
    emptyStage(f);
    Pieces pieces{};
    pieces[0] = livePiece(0.5f, 0.5f, 0.015f);
    pieces[0].grav = 4.9f, pieces[0].lifeS = 1.4f;
    f.writePieces(pieces);
    const float fy = 0.03f + 0.5f * 0.015f;
    std::vector<float> rebounds;
    float before = 0.0f;
    int settledFrames = 0;
    for (int step = 0; step < 180; ++step) {
        f.step(still(f, kSolid));
        const Piece p = f.readPieces()[0];
        ASSERT_GT(p.life, 0.0f);
        ASSERT_GE(p.y, fy - 1e-6f);
        // A rebound frame is one that sits on the floor line with upward velocity.
        if (p.y == fy && p.vy > 0.0f) {
            // At most 0.45 of the impact speed, which is the last speed plus one frame of gravity.
            EXPECT_LE(p.vy, (-before + 4.9f * kDt) * 0.45f + 1e-4f);
            rebounds.push_back(p.vy);
        }
        // Counts consecutive frames at rest on the floor and resets on any motion, so the final
        // streak shows that the piece came to rest.
        settledFrames = (p.y == fy && p.vy == 0.0f) ? settledFrames + 1 : 0;
        before = p.vy;
    }
    ASSERT_GE(rebounds.size(), 2u);
    for (size_t i = 1; i < rebounds.size(); ++i) EXPECT_LT(rebounds[i], rebounds[i - 1]);
    EXPECT_GE(rebounds.back(), 0.06f);  // smaller rebounds are cut to rest
    EXPECT_GT(settledFrames, 30);
}

// One side-wall case; ground is written into the mFloor uniform.
struct SideCase {
    const char* what;
    int row;
    float collide;
    float ground;
    float x, vx;
    bool bounces;
};

TEST(DebrisFlight, FrameSidesAreWallsWhileCollisionIsOn) {
    DebrisFixture f;
    ASSERT_TRUE(f.ok());
    emptyStage(f);
    // Starting 0.005 from a side at speed 1, one frame moves the piece about 0.0167, so it crosses
    // the side in a single step.
    const SideCase cases[] = {
        {"left wall", kSolid, 1.0f, 1.0f, 0.005f, -1.0f, true},
        {"right wall", kSolid, 1.0f, 1.0f, 0.995f, 1.0f, true},
        {"no floor, still walls", kSolid, 1.0f, 0.3f, 0.005f, -1.0f, true},
        {"Collide 0 passes", kSolid, 0.0f, 1.0f, 0.005f, -1.0f, false},
        {"Light passes", kLight, 1.0f, 1.0f, 0.995f, 1.0f, false},
    };
    for (const SideCase& c : cases) {
        SCOPED_TRACE(c.what);
        Pieces pieces{};
        pieces[7] = livePiece(c.x, 0.5f);
        pieces[7].vx = c.vx;
        f.writePieces(pieces);
        DebrisUniforms u = still(f, c.row, c.collide);
        // Overrides the floor uniform after frame() has built the rest.
        u.mFloor = c.ground;
        f.step(u);
        const Piece p = f.readPieces()[7];
        if (c.bounces) {
            EXPECT_EQ(p.x, c.vx < 0 ? 0.0f : 1.0f);
            EXPECT_LT(p.vx * c.vx, 0.0f);
            // The speed before impact is 1 and drag only lowers it, so the rebound is at most
            // mRest.
            EXPECT_LE(std::fabs(p.vx), kMaterialTable[c.row].mRest + 1e-5f);
        } else {
            EXPECT_TRUE(p.x < 0.0f || p.x > 1.0f);
            EXPECT_GT(p.vx * c.vx, 0.0f);
        }
    }
}

TEST(DebrisFlight, FloorActsOnlyOnFallingMaterialsWithGroundAndCollision) {
    DebrisFixture f;
    ASSERT_TRUE(f.ok());
    emptyStage(f);
    struct Case {
        const char* what;
        int row;
        float grav, collide, ground;
        bool lifted;
    } const cases[] = {
        {"falling piece", kSolid, 4.9f, 1.0f, 1.0f, true},
        {"negative gravity never meets the floor", kGasFire, -0.9f, 1.0f, 1.0f, false},
        {"drifting at 0.05 or less", kFragment, 0.05f, 1.0f, 1.0f, false},
        {"Ground below 0.5", kSolid, 4.9f, 1.0f, 0.49f, false},
        {"Collide 0", kSolid, 4.9f, 0.0f, 1.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pieces pieces{};
        pieces[1] = livePiece(0.5f, 0.034f, 0.02f);  // below the floor line 0.03 + size / 2
        pieces[1].vy = -0.2f, pieces[1].grav = c.grav;
        f.writePieces(pieces);
        DebrisUniforms u = still(f, c.row, c.collide);
        u.mFloor = c.ground;
        f.step(u);
        const Piece p = f.readPieces()[1];
        if (c.lifted) EXPECT_FLOAT_EQ(p.y, 0.04f);
        else EXPECT_LT(p.y, 0.034f);
    }
}

TEST(DebrisFlight, PiecesDieBeyondTheBounds) {
    DebrisFixture f;
    ASSERT_TRUE(f.ok());
    emptyStage(f);
    struct Case {
        float x, y;
        bool dies;
    } const cases[] = {
        {-0.21f, 0.5f, true}, {1.21f, 0.5f, true},  {0.5f, -0.21f, true}, {0.5f, 1.36f, true},
        {-0.19f, 0.5f, false}, {1.19f, 0.5f, false}, {0.5f, -0.19f, false}, {0.5f, 1.34f, false},
    };
    Pieces pieces{};
    // The eight pieces sit just beyond and just inside x = -0.2, x = 1.2, y = -0.2 and y = 1.35.
    for (int i = 0; i < 8; ++i) pieces[i] = livePiece(cases[i].x, cases[i].y);
    f.writePieces(pieces);
    f.step(still(f, kLight));  // no gravity, no collision: the pieces stay where they are
    const Pieces after = f.readPieces();
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(::testing::Message() << cases[i].x << ", " << cases[i].y);
        // Survivors lose only one frame of life, so they stay above 0.9.
        if (cases[i].dies) EXPECT_EQ(after[i].life, 0.0f);
        else EXPECT_GT(after[i].life, 0.9f);
    }
}

TEST(DebrisFlight, TheBodyPushesPiecesOutOnlyOnceTheyAreOldEnoughAndInItsPlane) {
    DebrisFixture f;
    ASSERT_TRUE(f.ok());
    emptyStage(f);
    // The disc's top is at v = 0.75, so a piece at 0.73 starts inside the body.
    f.setDisc(0.5f, 0.5f, 0.25f);
    struct Case {
        const char* what;
        float life;  // age = (1 - life) * mLife; Solid lives 2.2 s
        float z;
        float collide;
        bool collides;
    } const cases[] = {
        {"old enough, in the plane", 0.9f, 0.0f, 1.0f, true},
        {"too young", 0.97f, 0.0f, 1.0f, false},
        {"in front of the body", 0.9f, -0.3f, 1.0f, false},
        {"Collide 0", 0.9f, 0.0f, 0.0f, false},
    };
    // Just inside the top of the disc, moving down into it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pieces pieces{};
        pieces[20] = livePiece(0.5f, 0.73f);
        // For Solid, life 0.9 means 0.22 s of age and 0.97 means 0.066 s. The z of -0.3 puts the
        // piece out of the body's plane.
        pieces[20].life = c.life, pieces[20].z = c.z, pieces[20].vy = -1.0f;
        f.writePieces(pieces);
        f.step(still(f, kSolid, c.collide));
        const Piece p = f.readPieces()[20];
        if (c.collides) {
            EXPECT_GT(p.vy, 0.0f);   // bounced off with the restitution
            // 0.73 - 1/60 is where one frame at speed 1 would carry the piece, so being 0.003
            // above that shows an outward push.
            EXPECT_GT(p.y, 0.73f - 1.0f / 60.0f + 0.003f);  // and pushed out
            EXPECT_GT(p.tspd, 0.0f);
        } else {
            // Without the body, drag only slightly slows the initial -1, so vy stays below -0.9.
            EXPECT_LT(p.vy, -0.9f);
        }
    }
}

TEST(DebrisFlight, ARisingMaterialRisesAndDeadPiecesStayDead) {
    DebrisFixture f;
    ASSERT_TRUE(f.ok());
    emptyStage(f);
    Pieces pieces{};
    pieces[0] = livePiece(0.5f, 0.5f, 0.03f);
    pieces[0].grav = -0.9f;
    f.writePieces(pieces);
    // For GasFire, grav -0.9 makes gvy positive, so the piece accelerates upward over the 30
    // frames.
    for (int step = 0; step < 30; ++step) f.step(still(f, kGasFire));
    const Pieces after = f.readPieces();
    EXPECT_GT(after[0].y, 0.5f);
    EXPECT_GT(after[0].vy, 0.0f);
    // With nothing to spawn from, every other piece must still have life 0 after 30 frames.
    for (int i = 1; i < kDebrisPieces; ++i) EXPECT_EQ(after[i].life, 0.0f);
}
