// The debris render pass: the effect picture, the pieces behind and in front of it, glow and
// the floor shadow, always valid premultiplied colour.
#include "debris_fixture.h"

#include "support/gl_test_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace orvo;
using namespace orvo::test;

namespace {

// These are material rows passed to the fixture's frame and used to look up kMaterialNames.
// ShapesPastEightDrawThePixelBlock uses row 9 directly.
enum Row { kSolid = 1, kLight = 6, kSparks = 7, kSandDust = 8 };

// kGold is fully opaque, so any piece behind the picture is hidden wherever it is drawn.
const Rgba kGold{0.8f, 0.6f, 0.2f, 1.0f};
// kClear is all zero, so only the pieces, their glow and the floor shadow can show over it.
const Rgba kClear{0.0f, 0.0f, 0.0f, 0.0f};

// Each test renders with the same fixture time of 0.0f, so repeated renders of one setup are
// comparable.
DebrisUniforms renderFrame(DebrisFixture& f, int row) { return f.frame(row, 0.0f); }

// For glow alone, composite makes the alpha equal to this value.
float maxRgb(const Rgba& c) { return std::max({c[0], c[1], c[2]}); }

// Every pixel finite, alpha in 0..1 and colour within alpha.
void expectValidPremultiplied(const std::vector<float>& picture) {
    // Pixels are RGBA floats, four to a pixel. An ASSERT failing here returns from this helper
    // only, and the first bad channel stops the scan.
    for (size_t i = 0; i < picture.size(); i += 4) {
        const float a = picture[i + 3];
        ASSERT_TRUE(std::isfinite(a)) << "pixel " << i / 4;
        ASSERT_GE(a, 0.0f) << "pixel " << i / 4;
        ASSERT_LE(a, 1.0f) << "pixel " << i / 4;
        for (int c = 0; c < 3; ++c) {
            ASSERT_TRUE(std::isfinite(picture[i + c])) << "pixel " << i / 4;
            ASSERT_GE(picture[i + c], 0.0f) << "pixel " << i / 4;
            ASSERT_LE(picture[i + c], a) << "pixel " << i / 4;
        }
    }
}

}  // namespace

// With no piece alive, the render must reduce to a resample of the picture. Sizes smaller and
// larger than the source check scaling both ways. The 1.5/255 tolerance covers filtering and
// rounding differences.
TEST(DebrisRender, WithoutLivePiecesTheOutputIsThePictureScaledToTheViewport) {
    DebrisFixture f;
    ASSERT_TRUE(f.ok());
    f.setPicture([](float u, float v) { return u < 0.4f ? Rgba{0.5f * v, 0.3f, 0.1f, 0.6f + 0.4f * v} : kClear; });
    // Dead pieces, some of them on the floor: they draw nothing and cast no shadow.
    Pieces pieces{};
    // The pieces sit at x = 0, 0.1, ..., 0.9, 0.005 above the floor line. Alive, they would cast a
    // shadow into the bottom rows, so any darkening there would mean the life test failed.
    for (int i = 0; i < 10; ++i) {
        pieces[i] = livePiece(0.1f * i, 0.035f, 0.03f);
        pieces[i].life = 0.0f;
    }
    f.writePieces(pieces);
    const std::vector<float> source = readTextureFloat(f.picture(), f.width(), f.height());
    struct Size2 {
        int w, h;
    };
    for (const Size2 s : {Size2{96, 54}, Size2{64, 36}, Size2{160, 90}}) {
        SCOPED_TRACE(s.w);
        const std::vector<float> out = f.render(renderFrame(f, kSolid), s.w, s.h);
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                const Rgba want = bilinear(source, f.width(), f.height(), (x + 0.5f) / s.w, (y + 0.5f) / s.h);
                const Rgba got = pixelAt(out, s.w, x, y);
                for (int c = 0; c < 4; ++c) ASSERT_NEAR(got[c], want[c], 1.5f / 255.0f) << x << "," << y;
            }
    }
    EXPECT_EQ(drainGLErrors(), "");
}

TEST(DebrisRender, PiecesFlyingAtTheCameraCoverThePerformerOthersHideBehindIt) {
    DebrisFixture f;
    ASSERT_TRUE(f.ok());
    f.fillAtlas({0.0f, 0.0f, 1.0f, 1.0f});
    struct Case {
        const char* what;
        Rgba picture;
        float z;
        bool shows;
    } const cases[] = {
        {"in front of an opaque picture", kGold, -0.2f, true},
        {"just behind the front line", kGold, -0.04f, false},
        {"far behind", kGold, 0.5f, false},
        {"in the performer's plane over an empty picture", kClear, 0.0f, true},
        {"behind over an empty picture", kClear, 0.8f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.setPicture([&](float, float) { return c.picture; });
        Pieces pieces{};
        // Centre pixel (48, 27) of 96 x 54 lies on this piece. Corner pixel (5, 45) lies far
        // outside its reach and must equal the picture exactly.
        pieces[30] = livePiece(0.5f, 0.5f, 0.05f);  // a round grain
        pieces[30].z = c.z;
        f.writePieces(pieces);
        const std::vector<float> out = f.render(renderFrame(f, kSandDust), 96, 54);
        const Rgba centre = pixelAt(out, 96, 48, 27);
        const Rgba corner = pixelAt(out, 96, 5, 45);
        for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(corner[ch], c.picture[ch], 1e-6f);
        if (c.shows) {
            EXPECT_GT(centre[3], 0.5f);
            EXPECT_GT(centre[2], centre[0]);  // the piece's blue picture
        } else {
            for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(centre[ch], c.picture[ch], 1e-6f);
        }
    }
}

// Rows whose centres lie below 8 % of the height are the only ones that may differ from the
// picture. In a 54-row frame that is rows 0 to 3. A piece at y = 0.1 is 0.07 above the line,
// giving a peak of exp(-0.84) * 0.5, about 0.22. On the line, the peak is 0.5. At y = 0.25, the
// height of 0.22 is past the 0.2 cut-off.
TEST(DebrisRender, FloorShadowStaysInTheBottomEightPercentAtHalfOpacityAtMost) {
    DebrisFixture f;
    ASSERT_TRUE(f.ok());
    struct Case {
        const char* what;
        Rgba picture;
        float y;
        float life;
        bool shadow;
    } const cases[] = {
        {"piece on the floor", kClear, 0.03f, 0.002f, true},
        {"piece a little above it", kClear, 0.1f, 0.002f, true},
        {"piece too high", kClear, 0.25f, 0.002f, false},
        {"dead piece", kClear, 0.03f, 0.0f, false},
        {"under an opaque picture", kGold, 0.03f, 0.002f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.setPicture([&](float, float) { return c.picture; });
        Pieces pieces{};
        // So near its end that it draws nothing of itself; only its shadow shows.
        pieces[60] = livePiece(0.5f, c.y, 0.1f);
        pieces[60].life = c.life;
        f.writePieces(pieces);
        const std::vector<float> out = f.render(renderFrame(f, kSolid), 96, 54);
        float darkest = 0.0f;
        for (int y = 0; y < 54; ++y)
            for (int x = 0; x < 96; ++x) {
                const Rgba got = pixelAt(out, 96, x, y);
                // Above the shadow rows, or under an opaque picture, the shadow lies behind the
                // picture and must not change it at all.
                if ((y + 0.5f) / 54 >= 0.08f || c.picture[3] > 0.0f) {
                    for (int ch = 0; ch < 4; ++ch) ASSERT_NEAR(got[ch], c.picture[ch], 1e-6f) << x << "," << y;
                    continue;
                }
                // The shadow adds alpha with zero colour, so every shadow pixel stays black.
                ASSERT_EQ(maxRgb(got), 0.0f);  // a shadow is black
                darkest = std::max(darkest, got[3]);
            }
        EXPECT_LE(darkest, 0.5f + 1e-6f);
        if (c.shadow) EXPECT_GT(darkest, c.y < 0.05f ? 0.4f : 0.1f);
        else EXPECT_EQ(darkest, 0.0f);
    }
}

// Six pieces at indices 0, 7, ..., 35 are spread over the frame, moving and set in front or behind
// by z. The solid row is the control case: a grey opaque piece has alpha well above its colour.
TEST(DebrisRender, LightAndSparkPiecesOnlyGlow) {
    DebrisFixture f;
    ASSERT_TRUE(f.ok());
    f.fillAtlas({0.3f, 0.3f, 0.3f, 1.0f});
    struct Case {
        int row;
        float z;
        bool glowOnly;
    } const cases[] = {{kLight, -0.2f, true}, {kLight, 0.3f, true}, {kSparks, -0.2f, true},
                       {kSparks, 0.3f, true}, {kSolid, 0.3f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << kMaterialNames[c.row] << " z " << c.z);
        f.setPicture([](float, float) { return kClear; });
        Pieces pieces{};
        for (int i = 0; i < 6; ++i) {
            pieces[i * 7] = livePiece(0.2f + 0.12f * i, 0.4f + 0.05f * i, 0.04f);
            pieces[i * 7].vx = 0.3f, pieces[i * 7].vy = -0.4f, pieces[i * 7].z = c.z, pieces[i * 7].phase = 11.0f * i;
        }
        f.writePieces(pieces);
        const std::vector<float> out = f.render(renderFrame(f, c.row), 96, 54);
        float brightest = 0.0f, widestGap = 0.0f;
        for (size_t i = 0; i < out.size(); i += 4) {
            const Rgba px{out[i], out[i + 1], out[i + 2], out[i + 3]};
            brightest = std::max(brightest, px[3]);
            widestGap = std::max(widestGap, px[3] - maxRgb(px));
        }
        EXPECT_GT(brightest, 0.2f);
        // Glow is light alone: its alpha is its brightest channel. An opaque piece is darker than
        // it is opaque.
        if (c.glowOnly) EXPECT_LT(widestGap, 1e-5f);
        else EXPECT_GT(widestGap, 0.2f);

        // Over an opaque picture, glow behind it is hidden and glow in front only brightens.
        f.setPicture([](float, float) { return kGold; });
        const std::vector<float> over = f.render(renderFrame(f, c.row), 96, 54);
        // The opaque-picture check applies only to the glow rows. The solid case still renders
        // over gold but is not checked.
        if (!c.glowOnly) continue;
        for (size_t i = 0; i < over.size(); i += 4) {
            ASSERT_FLOAT_EQ(over[i + 3], 1.0f);
            for (int ch = 0; ch < 3; ++ch) {
                if (c.z > 0.0f) ASSERT_NEAR(over[i + ch], kGold[ch], 1.5f / 255.0f);
                else ASSERT_GE(over[i + ch], kGold[ch] - 1.5f / 255.0f);
            }
        }
    }
}

// The fixed seed 7 makes the draw repeatable. The ranges put pieces partly off frame, include dead
// and negative lives, and give large speeds, angles and depths both in front and behind. The atlas
// colour exceeds its alpha, so only the clamps in the shading and in composite can keep the output
// within alpha.
TEST(DebrisRender, EveryMaterialGivesValidPremultipliedOutput) {
    DebrisFixture f;
    ASSERT_TRUE(f.ok());
    // A picture of every opacity and an atlas that is not even valid premultiplied.
    f.setPicture([](float u, float v) { return Rgba{u * v, 0.5f * v, 0.2f * v, v}; });
    f.fillAtlas({1.0f, 0.9f, 0.8f, 0.4f});
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    Pieces pieces{};
    for (Piece& p : pieces) {
        // One draw per statement: the order of a call's arguments differs between compilers.
        const float x = unit(random) * 1.2f - 0.1f;
        const float y = unit(random) * 1.1f - 0.05f;
        p = livePiece(x, y, 0.003f + 0.05f * unit(random));
        p.vx = unit(random) * 4 - 2, p.vy = unit(random) * 4 - 2;
        p.life = unit(random) * 1.1f - 0.1f;
        p.ang = unit(random) * 20 - 10, p.tilt = unit(random) * 20 - 10;
        p.phase = unit(random) * 97;
        p.z = unit(random) * 4.1f - 1.1f;
    }
    f.writePieces(pieces);
    for (int row = 0; row < kMaterialRows; ++row) {
        SCOPED_TRACE(kMaterialNames[row]);
        expectValidPremultiplied(f.render(renderFrame(f, row), 96, 54));
    }
    EXPECT_EQ(drainGLErrors(), "");
}

// The table entry is copied so that changing mShape leaves kMaterialTable alone. Pieces sit at
// every eighth index, tilted so that shape 8's highlight shows. The covered sum of alpha checks
// that blocks actually draw.
TEST(DebrisRender, ShapesPastEightDrawThePixelBlock) {
    DebrisFixture f;
    ASSERT_TRUE(f.ok());
    f.setPicture([](float, float) { return kClear; });
    f.fillAtlas({0.2f, 0.5f, 0.9f, 1.0f});
    Pieces pieces{};
    for (int i = 0; i < 12; ++i) {
        // Tilted round the key light's half vector, so the specular highlight shows.
        pieces[i * 8] = livePiece(0.08f + 0.08f * i, 0.3f + 0.03f * i, 0.03f);
        pieces[i * 8].ang = 2.19f;
        pieces[i * 8].tilt = 0.08f * i;
    }
    f.writePieces(pieces);
    DebrisMaterial pixel = kMaterialTable[9];
    DebrisUniforms u = renderFrame(f, 9);
    const std::vector<float> blocks = f.render(u, 96, 54);
    float covered = 0.0f;
    for (size_t i = 3; i < blocks.size(); i += 4) covered += blocks[i];
    EXPECT_GT(covered, 20.0f);
    // thisPixel maps any mShape outside 0..7 to shape 8. These renders reuse the same uniforms,
    // and so the same blink slot. They must therefore match the row 9 render bit for bit.
    for (int shape : {9, 12, -1}) {
        SCOPED_TRACE(shape);
        pixel.mShape = shape;
        u.material = &pixel;
        EXPECT_EQ(f.render(u, 96, 54), blocks);
    }
}
