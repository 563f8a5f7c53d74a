// The tile-binned debris composite against the full loop over all 96 pieces in every pixel: the
// same picture within 1/255 on crowded scenes and simulated clips, at output sizes whose last
// tile column and row stick out of the viewport; and masks that hold what they should.
#include "debris_fixture.h"

#include "support/gl_test_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace orvo;
using namespace orvo::test;

namespace {

enum Row {
    kFragment = 0,
    kSolid = 1,
    kLeafPaper = 2,
    kWater = 3,
    kViscous = 4,
    kGasFire = 5,
    kLight = 6,
    kSparks = 7,
    kSandDust = 8,
    kDigital = 9
};

struct OutputSize {
    int w, h;
};
// 96 is six whole tiles, 54 leaves a row of 6; 100 x 37 leaves a column of 4 and a row of 5; and
// a size below one tile.
const OutputSize kSizes[] = {{96, 54}, {100, 37}, {13, 9}};

// A performer in the middle of an otherwise empty picture, so that pieces in front of and
// behind it both show.
Rgba performerPicture(float u, float v) {
    const float d = std::hypot((u - 0.5f) * 1.7778f, v - 0.55f);
    return d < 0.22f ? Rgba{0.7f, 0.55f, 0.2f, 1.0f} : Rgba{0.0f, 0.0f, 0.0f, 0.0f};
}

// 96 pieces over the whole frame and a little beyond, overlapping, many across tile borders:
// sizes from specks to large, in front of and behind the performer, some fast, some near the
// floor, some at the end of their life or dead.
Pieces crowd(unsigned seed, float speed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    Pieces pieces{};
    for (int i = 0; i < kDebrisPieces; ++i) {
        Piece& p = pieces[i];
        // One draw per statement: the order of a call's arguments differs between compilers.
        const float x = unit(random) * 1.2f - 0.1f;
        const float y = unit(random) * 1.15f - 0.05f;
        const float size = 0.004f + 0.05f * unit(random) * unit(random);
        p = livePiece(x, y, size);
        if (i % 5 == 0) p.y = 0.03f + 0.25f * unit(random);  // near the floor: shadows
        const float angle = unit(random) * 6.2832f, v = speed * unit(random);
        p.vx = v * std::cos(angle), p.vy = v * std::sin(angle);
        p.life = i % 11 == 0 ? 0.0f : i % 7 == 0 ? 0.0005f + 0.002f * unit(random) : unit(random);
        p.ang = unit(random) * 12.0f - 6.0f, p.tilt = unit(random) * 12.0f - 6.0f;
        p.phase = unit(random) * 97.0f;
        p.z = unit(random) * 1.8f - 0.6f;
    }
    return pieces;
}

// Largest difference over every channel of two pictures of the same size, and where.
struct Difference {
    float largest = 0.0f;
    size_t at = 0;
};
Difference compare(const std::vector<float>& a, const std::vector<float>& b) {
    Difference d;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const float e = std::abs(a[i] - b[i]);
        if (!(e <= d.largest)) d = {e, i};
    }
    return d;
}

// How much of a picture the pieces change against the picture alone: a scene that draws
// nothing would prove nothing.
int changedPixels(const std::vector<float>& out, const std::vector<float>& plain) {
    int n = 0;
    for (size_t i = 0; i < out.size(); i += 4)
        n += std::abs(out[i + 3] - plain[i + 3]) + std::abs(out[i] - plain[i]) > 0.02f;
    return n;
}

// Renders both ways at each size and expects the same picture; returns the binned pictures.
std::vector<std::vector<float>> expectSamePicture(DebrisFixture& f, const DebrisUniforms& u) {
    std::vector<std::vector<float>> pictures;
    for (const OutputSize s : kSizes) {
        SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h);
        pictures.push_back(f.render(u, s.w, s.h));
        const std::vector<float> full = f.renderFullLoop(u, s.w, s.h);
        EXPECT_EQ(pictures.back().size(), full.size());
        const Difference d = compare(pictures.back(), full);
        EXPECT_LE(d.largest, 1.0f / 255.0f) << "pixel " << d.at / 4 % s.w << "," << d.at / 4 / s.w << " channel "
                                            << d.at % 4;
    }
    return pictures;
}

}  // namespace

TEST(DebrisBinning, CrowdedScenesDrawTheSameAsTheFullLoop) {
    DebrisFixture f;
    ASSERT_TRUE(f.ok());
    f.setPicture(performerPicture);
    f.fillAtlas({0.3f, 0.5f, 0.8f, 1.0f});
    struct Case {
        const char* what;
        int row;
        float speed;
    } const cases[] = {
        {"spinning flakes", kFragment, 1.0f},
        {"polygons with their cut edges", kSolid, 1.0f},
        {"fluttering leaves", kLeafPaper, 0.5f},
        {"stretched water drops", kWater, 3.0f},
        {"drops", kViscous, 1.0f},
        {"expanded gas", kGasFire, 0.3f},
        {"points of light", kLight, 0.5f},
        {"long motion-blurred sparks", kSparks, 4.0f},
        {"grains", kSandDust, 1.0f},
        {"the pixel grid", kDigital, 0.5f},
    };
    f.writePieces(Pieces{});
    const std::vector<float> plain = f.render(f.frame(kViscous, 0.0f), kSizes[0].w, kSizes[0].h);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.writePieces(crowd(11 + c.row, c.speed));
        const std::vector<std::vector<float>> pictures = expectSamePicture(f, f.frame(c.row, 0.0f));
        EXPECT_GT(changedPixels(pictures[0], plain), kSizes[0].w * kSizes[0].h / 100);
    }
    EXPECT_EQ(drainGLErrors(), "");
}

TEST(DebrisBinning, SimulatedClipsDrawTheSameAsTheFullLoopFrameByFrame) {
    DebrisFixture f;
    ASSERT_TRUE(f.ok());
    // A fast performer that sheds on every side.
    f.setDisc(0.5f, 0.55f, 0.22f);
    f.setBodyVelocity(1.2f, 0.6f);
    f.setMotion([](float, float) { return 1.0f; });
    f.setPicture(performerPicture);
    for (int row : {kLeafPaper, kViscous, kGasFire, kSparks, kDigital}) {
        SCOPED_TRACE(kMaterialNames[row]);
        f.writePieces(Pieces{});
        for (int frame = 1; frame <= 24; ++frame) {
            const DebrisUniforms u = f.frame(row, 1.0f);
            f.step(u);
            if (frame % 12 != 0) continue;
            SCOPED_TRACE(frame);
            expectSamePicture(f, u);
        }
        int alive = 0;
        for (const Piece& p : f.readPieces()) alive += p.life > 0.0f;
        EXPECT_GT(alive, 20);
    }
    EXPECT_EQ(drainGLErrors(), "");
}

// A drop's reach is held to its outline, and at the end of its life to the blur it melts into:
// a still drop, large and past its middle age, whose blur shows well beyond its outline.
TEST(DebrisBinning, AMeltingDropDrawsItsWholeBlur) {
    DebrisFixture f;
    ASSERT_TRUE(f.ok());
    f.fillAtlas({1.0f, 1.0f, 1.0f, 1.0f});
    Pieces pieces{};
    f.writePieces(pieces);
    const DebrisUniforms u = f.frame(kViscous, 0.0f);
    const std::vector<float> plain = f.renderFullLoop(u, 160, 90);
    pieces[7] = livePiece(0.5f, 0.5f, 0.1f);  // 9 pixels across its outline at 160 x 90
    pieces[7].life = 0.2f;
    f.writePieces(pieces);
    const std::vector<float> full = f.renderFullLoop(u, 160, 90);
    const Difference d = compare(f.render(u, 160, 90), full);
    EXPECT_LE(d.largest, 1.0f / 255.0f) << "pixel " << d.at / 4 % 160 << "," << d.at / 4 / 160;
    // The blur shows 12 pixels from the centre, beyond 1.2 of the drop's sizes.
    const size_t at = (static_cast<size_t>(45) * 160 + 80 + 12) * 4;
    EXPECT_GT(full[at + 3] - plain[at + 3], 1.0f / 255.0f);
    EXPECT_EQ(drainGLErrors(), "");
}

TEST(DebrisBinning, AViewportAwayFromTheOriginBinsByItsOwnPixels) {
    DebrisFixture f;
    ASSERT_TRUE(f.ok());
    f.setPicture(performerPicture);
    f.fillAtlas({0.9f, 0.4f, 0.1f, 1.0f});
    f.writePieces(crowd(5, 0.5f));
    const DebrisUniforms u = f.frame(kViscous, 0.0f);
    const std::vector<float> full = f.renderFullLoop(u, 100, 37);
    const Difference d = compare(f.renderAt(u, 7, 21, 100, 37), full);
    EXPECT_LE(d.largest, 1.0f / 255.0f) << "pixel " << d.at / 4 % 100 << "," << d.at / 4 / 100;
    EXPECT_EQ(drainGLErrors(), "");
}

TEST(DebrisBinning, MasksHoldThePiecesWithinReachAndTheFloorCasters) {
    DebrisFixture f;
    ASSERT_TRUE(f.ok());
    // 160 x 90: ten tiles across, six rows (the last sticks out by 6 pixels), the casters above.
    Pieces pieces{};
    pieces[3] = livePiece(0.05f, 0.95f, 0.01f);  // within the top-left tile only
    pieces[40] = livePiece(0.5f, 0.5f, 0.05f);   // a large piece over several tiles
    pieces[70] = livePiece(0.97f, 0.05f, 0.01f); // near the floor in the bottom-right tile
    pieces[71] = livePiece(0.3f, 0.1f, 0.01f);   // on the floor, but dead: neither drawn nor casting
    pieces[71].life = 0.0f;
    pieces[95] = livePiece(0.55f, 0.04f, 0.01f); // alive, too faint to cast a shadow
    pieces[95].life = 0.0005f;
    pieces[20] = livePiece(0.5f, 0.06f, 0.03f);  // near the floor on the border of tiles 4 and 5
    f.writePieces(pieces);
    f.render(f.frame(kViscous, 0.0f), 160, 90);
    ASSERT_EQ(f.bins().width, 10u);
    ASSERT_EQ(f.bins().height, 7u);
    const std::vector<std::uint32_t> bins = f.readBins();
    auto holds = [&](int tx, int ty, int piece) {
        return (bins[(static_cast<size_t>(ty) * 10 + tx) * 4 + piece / 32] >> (piece % 32) & 1u) != 0;
    };
    int tilesWith40 = 0;
    for (int ty = 0; ty < 6; ++ty)
        for (int tx = 0; tx < 10; ++tx) {
            SCOPED_TRACE(::testing::Message() << "tile " << tx << "," << ty);
            EXPECT_EQ(holds(tx, ty, 3), tx == 0 && ty == 5);
            EXPECT_EQ(holds(tx, ty, 70), tx == 9 && ty == 0);
            EXPECT_FALSE(holds(tx, ty, 71));
            EXPECT_EQ(holds(tx, ty, 95), tx == 5 && ty == 0);
            EXPECT_EQ(bins[(static_cast<size_t>(ty) * 10 + tx) * 4 + 3], 0u);
            tilesWith40 += holds(tx, ty, 40);
        }
    EXPECT_TRUE(holds(4, 2, 40) && holds(5, 3, 40));
    EXPECT_LT(tilesWith40, 20);
    // Casters, in the row above the tiles, per tile column: the live pieces near the floor, each
    // in the columns its shadow reaches (a few of its sizes either side).
    for (int tx = 0; tx < 10; ++tx) {
        SCOPED_TRACE(::testing::Message() << "column " << tx);
        EXPECT_EQ(holds(tx, 6, 70), tx == 9);
        EXPECT_EQ(holds(tx, 6, 20), tx == 4 || tx == 5);
        for (int piece : {3, 40, 71, 95}) EXPECT_FALSE(holds(tx, 6, piece)) << "piece " << piece;
    }
    EXPECT_EQ(drainGLErrors(), "");
}
