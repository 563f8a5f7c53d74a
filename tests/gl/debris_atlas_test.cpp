// The piece atlas: a newborn piece's cell gets the picture around its birth point; every other
// cell keeps what it had.
#include "debris_fixture.h"

#include "support/gl_test_context.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvo;
using namespace orvo::test;

namespace {

constexpr int kCell = 32;

// The picture as the fixture stores it: red follows u, green follows v.
Rgba gradient(float u, float v) { return {u, v, 0.5f, 1.0f}; }

Rgba atlasTexel(const std::vector<float>& atlas, int piece, int cx, int cy) {
    const int x = (piece % 12) * kCell + cx, y = (piece / 12) * kCell + cy;
    return pixelAt(atlas, kAtlasWidth, x, y);
}

}  // namespace

TEST(DebrisAtlas, NewbornCellsHoldThePictureAroundTheBirthPointOthersKeepTheirs) {
    DebrisFixture f;
    ASSERT_TRUE(f.ok());
    f.setDisc(0.5f, 0.5f, 0.25f);
    f.setBodyVelocity(0.5f, 0.0f);
    f.setMotion([](float, float) { return 1.0f; });
    f.setPicture(gradient);
    f.writePieces(Pieces{});
    const Rgba kept{0.0f, 1.0f, 0.0f, 1.0f};
    f.fillAtlas(kept);

    f.step(f.frame(1, 1.0f));  // Solid, everything may be born
    const Pieces pieces = f.readPieces();
    const std::vector<float> atlas = readTextureFloat(f.targets().currentAtlas().texture, kAtlasWidth, kAtlasHeight);
    int born = 0;
    for (int i = 0; i < kDebrisPieces; ++i) {
        SCOPED_TRACE(i);
        const Piece& p = pieces[i];
        for (int cy : {0, 9, 16, 31})
            for (int cx : {0, 13, 16, 31}) {
                const Rgba got = atlasTexel(atlas, i, cx, cy);
                if (p.spawned < 0.5f) {
                    ASSERT_EQ(got, kept);
                    continue;
                }
                // loc runs -1..1 across the cell; the square has half-width size, x in frame heights.
                const float lx = (cx + 0.5f) / kCell * 2 - 1, ly = (cy + 0.5f) / kCell * 2 - 1;
                const Rgba want = gradient(std::clamp(p.x + lx * p.size / f.aspect(), 0.5f / 96, 1 - 0.5f / 96),
                                           std::clamp(p.y + ly * p.size, 0.5f / 54, 1 - 0.5f / 54));
                for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[c], want[c], 2.5f / 255.0f) << "channel " << c;
            }
        born += p.spawned > 0.5f;
    }
    EXPECT_GT(born, 3);

    // The frame after, nothing is born (amount 0): every cell keeps its picture.
    f.step(f.frame(1, 0.0f));
    EXPECT_EQ(readTextureFloat(f.targets().currentAtlas().texture, kAtlasWidth, kAtlasHeight), atlas);
    EXPECT_EQ(drainGLErrors(), "");
}
