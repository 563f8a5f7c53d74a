/*
 * Checks the debris decisions: the layout and key traits of the material table, whether debris
 * runs for a material option and amount, which table row it uses, and the uniforms
 * beginActiveFrame gathers. beginActiveFrame both reads and advances the DebrisClock it is given,
 * so tests that call it more than once depend on call order. The seed and clock tests pin the
 * wrap-around points of that state.
 */
#include "debris/debris_decision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

using namespace orvo;

namespace {

// Material option values as the host sets them.
constexpr float kNone = 0, kAuto = 1, kFragment = 2, kSolid = 3, kViscous = 6, kGasFire = 7, kLight = 8,
                kDigital = 11;
// The autoMaterial used for the gold effect; row 4 is Viscous, which the Auto cases expect.
constexpr int kGoldAutoMaterial = 4;

// Only material and debris are set; every other field keeps its FrameParams default.
FrameParams debrisParams(float material, float amount) {
    FrameParams p;
    p.material = material;
    p.debris = amount;
    return p;
}

}  // namespace

TEST(DebrisMaterialTable, RecordIsTwentyThreeFourByteFieldsWithTheShapeAsAnInteger) {
    // Twenty-three four-byte fields with no padding: 23 x 4 = 92, with mShape the nineteenth field
    // and mCollide the last.
    static_assert(sizeof(DebrisMaterial) == 92);
    EXPECT_EQ(offsetof(DebrisMaterial, mShape), 18u * 4u);
    EXPECT_EQ(offsetof(DebrisMaterial, mCollide), 22u * 4u);
    const int shapes[kMaterialRows] = {0, 1, 2, 3, 3, 4, 5, 6, 7, 8};  // Water and Viscous are both drops
    for (int row = 0; row < kMaterialRows; ++row) EXPECT_EQ(kMaterialTable[row].mShape, shapes[row]) << row;
}

TEST(DebrisMaterialTable, RowsCarryTheirDefiningTraits) {
    const DebrisMaterial& viscous = kMaterialTable[4];
    EXPECT_STREQ(kMaterialNames[4], "Viscous");
    EXPECT_EQ(viscous.mShape, 3);
    EXPECT_GT(viscous.mDrip, 0.0f);
    EXPECT_EQ(viscous.mRest, 0.0f);
    EXPECT_FLOAT_EQ(viscous.mFric, 0.9f);
    EXPECT_FLOAT_EQ(kMaterialTable[0].mG, 0.03f);   // Fragment drifts
    EXPECT_FLOAT_EQ(kMaterialTable[5].mG, -0.9f);   // Gas Fire rises
    EXPECT_EQ(kMaterialTable[6].mCollide, 0.0f);    // Light passes through everything
    EXPECT_FLOAT_EQ(kMaterialTable[1].mRest, 0.45f);
    EXPECT_FLOAT_EQ(kMaterialTable[9].mQuant, 1.0f);
    EXPECT_FLOAT_EQ(kMaterialTable[8].mSpawn, 3.0f);
    EXPECT_FLOAT_EQ(kMaterialTable[2].mFlutW, 5.0f);
}

struct DecisionCase {
    const char* what;
    float material;
    float amount;
    int autoMaterial;
    bool wanted;
    int row;  // when wanted
};

// Options from Fragment upward map to row option minus 2 (Solid 3 gives row 1, Digital 11 gives
// row 9). The option is rounded first and the row is clamped to 9, while Auto takes autoMaterial
// as the row. Debris must exceed 0.001 to be wanted.
TEST(DebrisDecision, ActivityAndRowFollowMaterialAndAmount) {
    const DecisionCase cases[] = {
        {"None whatever Debris says", kNone, 1.0f, kGoldAutoMaterial, false, 0},
        {"None at a tiny amount", kNone, 0.5f, 0, false, 0},
        {"Debris 0.001 gives none", kSolid, 0.001f, kGoldAutoMaterial, false, 0},
        {"Debris 0 gives none", kViscous, 0.0f, kGoldAutoMaterial, false, 0},
        {"just above the threshold", kSolid, 0.0011f, kGoldAutoMaterial, true, 1},
        {"Auto on Gold is Viscous", kAuto, 0.35f, kGoldAutoMaterial, true, 4},
        {"Auto follows autoMaterial", kAuto, 0.35f, 7, true, 7},
        {"Auto clamps a stray autoMaterial", kAuto, 0.35f, 12, true, 9},
        {"Fragment is row 0", kFragment, 0.35f, kGoldAutoMaterial, true, 0},
        {"Digital is row 9", kDigital, 0.35f, kGoldAutoMaterial, true, 9},
        {"option rounds half away from zero", 5.5f, 0.35f, kGoldAutoMaterial, true, 4},
        {"option 0.4 rounds to None", 0.4f, 0.35f, kGoldAutoMaterial, false, 0},
        {"option past the list clamps to the last row", 14.0f, 0.35f, kGoldAutoMaterial, true, 9},
    };
    for (const DecisionCase& c : cases) {
        SCOPED_TRACE(c.what);
        const FrameParams p = debrisParams(c.material, c.amount);
        EXPECT_EQ(debrisWanted(p), c.wanted);
        if (c.wanted) {
            EXPECT_EQ(materialRow(materialOption(p.material), c.autoMaterial), c.row);
        }
    }
}

struct UniformCase {
    const char* what;
    float material;
    float collide;
    float ground;
    float expectedCollide;
};

TEST(DebrisDecision, CollisionAndFloorUniforms) {
    const UniformCase cases[] = {
        {"Solid at full Collide", kSolid, 1.0f, 1.0f, 1.0f},
        {"Collide scales the row", kSolid, 0.5f, 1.0f, 0.5f},
        {"Collide 0 gives mCollide 0", kSolid, 0.0f, 1.0f, 0.0f},
        {"Light never collides", kLight, 1.0f, 1.0f, 0.0f},
        {"Ground is passed through", kGasFire, 1.0f, 0.3f, 1.0f},
    };
    for (const UniformCase& c : cases) {
        SCOPED_TRACE(c.what);
        FrameParams p = debrisParams(c.material, 0.5f);
        p.collide = c.collide;
        p.ground = c.ground;
        DebrisClock clock;
        // The mCollide uniform is the row's mCollide scaled by Collide, so Light, whose row has 0,
        // stays 0 even at full Collide; Ground reaches mFloor unchanged.
        const DebrisUniforms u = beginActiveFrame(p, kGoldAutoMaterial, true, 0.02f, Size{96, 54}, clock);
        EXPECT_FLOAT_EQ(u.mCollide, c.expectedCollide);
        EXPECT_FLOAT_EQ(u.mFloor, c.ground);
    }
}

TEST(DebrisDecision, ActiveFrameGathersEveryValue) {
    FrameParams p = debrisParams(kAuto, 0.8f);
    p.inertia = 1.5f;
    DebrisClock clock;
    clock.ptime = 10.0f;
    const DebrisUniforms u = beginActiveFrame(p, kGoldAutoMaterial, false, 0.025f, Size{96, 54}, clock);
    EXPECT_EQ(u.row, 4);
    EXPECT_EQ(u.material, &kMaterialTable[4]);
    EXPECT_FLOAT_EQ(u.dt, 0.025f);
    EXPECT_FLOAT_EQ(u.amount, 0.8f);
    EXPECT_FLOAT_EQ(u.inertia, 1.5f);
    EXPECT_FLOAT_EQ(u.useMotion, 0.0f);
    EXPECT_FLOAT_EQ(u.aspect, 96.0f / 54.0f);
    // The clock moves by dt before the uniforms are taken: 10 + 0.025.
    EXPECT_FLOAT_EQ(u.ptime, 10.025f);
    EXPECT_EQ(clock.counter, 1u);
    // The counter is advanced first, so the seed comes from count 1: 1 x 0.61803 + 1.
    EXPECT_FLOAT_EQ(u.seed, 1.61803f);
    EXPECT_FLOAT_EQ(beginActiveFrame(p, kGoldAutoMaterial, true, 0.025f, Size{96, 54}, clock).useMotion, 1.0f);
}

TEST(DebrisDecision, ClockSeedAndAspect) {
    // The clock wraps at 4096: 4095.99 + 0.02 gives 4096.01, which comes back as about 0.01.
    EXPECT_NEAR(advanceDebrisClock(4095.99f, 0.02f), 0.01f, 1e-3f);
    EXPECT_FLOAT_EQ(advanceDebrisClock(1.0f, 0.5f), 1.5f);

    EXPECT_FLOAT_EQ(debrisSeed(0), 1.0f);
    // The seed uses the counter modulo 9973, so 9973 gives the same seed as 0 and 9972 gives the
    // largest.
    EXPECT_FLOAT_EQ(debrisSeed(9973), 1.0f);
    EXPECT_FLOAT_EQ(debrisSeed(9972), 9972 * 0.61803f + 1.0f);

    // The remainder is taken on the unsigned counter, which wraps to 0.
    DebrisClock clock;
    clock.counter = 0xFFFFFFFFu;
    EXPECT_FLOAT_EQ(beginActiveFrame(debrisParams(kSolid, 1), 0, true, 0.01f, Size{16, 16}, clock).seed, 1.0f);

    EXPECT_FLOAT_EQ(debrisAspect(100, 50), 2.0f);
    // A zero height falls back to a fixed 1.7778 instead of dividing by zero.
    EXPECT_FLOAT_EQ(debrisAspect(100, 0), 1.7778f);
    EXPECT_FLOAT_EQ(debrisAspect(0, 0), 1.7778f);
}

TEST(DebrisDecision, SeedSequenceRepeatsEvery9973ActiveFrames) {
    const FrameParams p = debrisParams(kSolid, 1.0f);
    DebrisClock clock;
    // Starting from an arbitrary counter shows the period holds from any point, not only from 0.
    clock.counter = 123456u;
    std::vector<float> first;
    for (int i = 0; i < 9973; ++i) first.push_back(beginActiveFrame(p, 0, true, 0.01f, Size{16, 16}, clock).seed);
    for (int i = 0; i < 9973; ++i)
        ASSERT_EQ(beginActiveFrame(p, 0, true, 0.01f, Size{16, 16}, clock).seed, first[i]) << i;
    // Within one period no seed repeats.
    std::vector<float> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    // After sorting, equal seeds would sit side by side, so no adjacent pair means every seed in
    // the period is distinct.
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}
