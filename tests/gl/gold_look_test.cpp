// The Gold look as a host sees it: every case goes through plugMain, with the whole frame
// pipeline (stabilisers, mask field, physics, reveal history) in front of the effect program,
// on small keyed fixture pictures and the demo clock.
#include "support/gold_rig.h"
#include "support/in_process_plugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace orvo;

namespace {

// The mask field is always 480 texels wide, so a wider picture has a shorter field and draws
// faster: the figure cases use 12:5, the flat cases a 4:1 strip.
constexpr int kWidth = 96;
constexpr int kHeight = 40;
constexpr int kStripHeight = 24;
// Frames that take every history pass past its two warm-up frames.
constexpr int kSettled = 3;

class GoldThroughPlugMain : public test::GoldSuite {};

int channelDifference(const std::uint8_t* a, const std::uint8_t* b) {
    int most = 0;
    for (int k = 0; k < 4; ++k) most = std::max(most, std::abs(a[k] - b[k]));
    return most;
}

int channelDifference(const host::Image& a, const host::Image& b, int x, int y) {
    return channelDifference(a.pixel(x, y), b.pixel(x, y));
}

std::string pixelText(const host::Image& image, int x, int y) {
    const std::uint8_t* p = image.pixel(x, y);
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ", " +
           std::to_string(p[3]) + ") at " + std::to_string(x) + ", " + std::to_string(y);
}

float smoothstep(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Gold is warm and never blue: red at least green, green above blue.
bool isGold(const std::uint8_t* p) { return p[0] >= p[1] && p[1] > p[2]; }

}  // namespace

TEST_F(GoldThroughPlugMain, MixZeroGivesTheInputWithPremultipliedValidityEnforced) {
    // Columns of alpha from 0 to 1 in steps of 0.1, colour under the alpha, every fifth pixel with
    // red above its alpha (invalid), and colour left in the channels where alpha is 0. Alphas
    // between 0 and 0.02 are left out: there the edge stabiliser keeps the previous frame's colour.
    host::Image picture(kWidth, kStripHeight);
    for (int y = 0; y < kStripHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = picture.pixel(x, y);
            const int alpha = static_cast<int>(std::lround((x / 8 % 11) * 25.5));
            p[0] = static_cast<std::uint8_t>((x + y) % 5 == 0 ? std::min(255, alpha + 60) : alpha * ((x * 7 + y * 3) % 256) / 255);
            p[1] = static_cast<std::uint8_t>(alpha * ((x * 3 + y * 11) % 256) / 255);
            p[2] = static_cast<std::uint8_t>(alpha == 0 ? 200 : alpha / 2);
            p[3] = static_cast<std::uint8_t>(alpha);
        }
    test::GoldRig rig(kWidth, kStripHeight);
    ASSERT_TRUE(rig.ready());
    rig.set("Mix", 0);
    rig.set("Rim_3D", 1);
    rig.set("Volume_3D", 1);
    const host::Image out = rig.show(picture, kSettled);
    for (int y = 0; y < kStripHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* in = picture.pixel(x, y);
            const std::uint8_t* got = out.pixel(x, y);
            for (int k = 0; k < 4; ++k) {
                const int expected = in[3] == 0 ? 0 : std::min(in[k], in[3]);
                ASSERT_NEAR(got[k], expected, 1) << "channel " << k << " of " << pixelText(out, x, y) << ", input "
                                                 << pixelText(picture, x, y);
            }
        }
}

TEST_F(GoldThroughPlugMain, TransparentInputGivesTransparentBlack) {
    // Colour left in the channels of a fully transparent picture: nobody is there, whichever key.
    host::Image picture(kWidth, kStripHeight);
    for (int y = 0; y < kStripHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = picture.pixel(x, y);
            p[0] = 230, p[1] = static_cast<std::uint8_t>(x * 2), p[2] = static_cast<std::uint8_t>(y * 4), p[3] = 0;
        }
    for (const auto& [source, label] : {std::pair{0.0f, "Alpha (OrvoAlpha)"}, {1.0f, "Luma Key"}}) {
        SCOPED_TRACE(label);
        test::GoldRig rig(kWidth, kStripHeight);
        ASSERT_TRUE(rig.ready());
        rig.set("Mask_Source", source);
        const host::Image out = rig.show(picture, kSettled);
        for (int y = 0; y < kStripHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int k = 0; k < 4; ++k) ASSERT_EQ(out.pixel(x, y)[k], 0) << pixelText(out, x, y);
    }
}

TEST_F(GoldThroughPlugMain, UniformPictureOverTheFullFrameGivesOneGold) {
    // A flat field has no slope anywhere: the normal faces the viewer, the tube finds no edge and
    // the volume shading keeps the colour, so Rim_3D and Volume_3D leave the same gold.
    struct Case {
        int r, g, b;
        float rimAndVolume;
    };
    const Case cases[] = {{150, 150, 150, 0}, {150, 150, 150, 1}, {230, 190, 90, 0}, {230, 190, 90, 1}};
    host::Image first[2];
    for (const Case& c : cases) {
        SCOPED_TRACE("colour " + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
                     ", Rim_3D and Volume_3D " + std::to_string(c.rimAndVolume));
        test::GoldRig rig(kWidth, kStripHeight);
        ASSERT_TRUE(rig.ready());
        rig.set("Scope", 0);  // "Full Frame"
        rig.set("Rim_3D", c.rimAndVolume);
        rig.set("Volume_3D", c.rimAndVolume);
        const host::Image out = rig.show(test::solidImage(kWidth, kStripHeight, c.r, c.g, c.b, 255), kSettled);
        const std::uint8_t* centre = out.pixel(kWidth / 2, kStripHeight / 2);
        EXPECT_EQ(centre[3], 255);
        EXPECT_TRUE(isGold(centre)) << pixelText(out, kWidth / 2, kStripHeight / 2);
        for (int y = 0; y < kStripHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ASSERT_EQ(channelDifference(out.pixel(x, y), centre), 0)
                    << pixelText(out, x, y) << " against the centre " << pixelText(out, kWidth / 2, kStripHeight / 2);
        host::Image& plain = first[c.r == 150 ? 0 : 1];
        if (plain.empty()) {
            plain = out;
        } else {
            EXPECT_EQ(test::compare(out, plain).max, 0) << "the same gold as without rim and volume";
        }
    }
    EXPECT_GT(test::compare(first[0], first[1]).max, 0) << "another picture luma gives another gold";
}

TEST_F(GoldThroughPlugMain, HueChangesNothing) {
    host::Image frames[2];
    const float hues[2] = {0.0f, 1.0f};
    for (int i = 0; i < 2; ++i) {
        test::GoldRig rig(kWidth, kHeight);
        ASSERT_TRUE(rig.ready());
        rig.set("Hue", hues[i]);
        rig.set("Rim_3D", 0.5f);
        rig.set("Volume_3D", 0.5f);
        // The figure walks, so the motion, physics and inertia paths run too.
        for (int f = 0; f < kSettled + 2; ++f) frames[i] = rig.show(test::figurePicture(kWidth, kHeight, 1.5f * f));
    }
    const test::PictureDifference d = test::compare(frames[0], frames[1]);
    EXPECT_EQ(d.max, 0) << "mean " << d.mean;
}

TEST_F(GoldThroughPlugMain, LumaGateDecidesCoverage) {
    // Opaque stripes of known luma; the gold covers each by smoothstep(gate, gate + 0.08, luma).
    struct Stripe {
        int r, g, b;
    };
    const Stripe stripes[] = {{25, 25, 25}, {25, 26, 25}, {36, 36, 36}, {46, 46, 46}, {60, 40, 30}, {77, 77, 77}, {120, 120, 120}, {230, 210, 180}};
    constexpr int kStripe = kWidth / 8;
    host::Image picture(kWidth, kStripHeight);
    for (int y = 0; y < kStripHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Stripe& s = stripes[x / kStripe];
            std::uint8_t* p = picture.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(s.r), p[1] = static_cast<std::uint8_t>(s.g), p[2] = static_cast<std::uint8_t>(s.b), p[3] = 255;
        }
    for (float gate : {0.1f, 0.3f}) {
        SCOPED_TRACE("Luma_Gate " + std::to_string(gate));
        test::GoldRig rig(kWidth, kStripHeight);
        ASSERT_TRUE(rig.ready());
        rig.set("Luma_Gate", gate);
        const host::Image out = rig.show(picture, kSettled);
        int covered = 0, bare = 0;
        for (int i = 0; i < 8; ++i) {
            const Stripe& s = stripes[i];
            const float luma = (0.299f * s.r + 0.587f * s.g + 0.114f * s.b) / 255.0f;
            const int alpha = static_cast<int>(std::lround(255 * smoothstep(gate, gate + 0.08f, luma)));
            for (int y = 0; y < kStripHeight; ++y) {
                const int x = i * kStripe + kStripe / 2;
                const std::uint8_t* p = out.pixel(x, y);
                ASSERT_NEAR(p[3], alpha, 1) << "luma " << luma << ": " << pixelText(out, x, y);
                for (int k = 0; k < 3; ++k) ASSERT_LE(p[k], p[3]) << "premultiplied: " << pixelText(out, x, y);
                if (alpha == 255) {
                    ASSERT_TRUE(isGold(p)) << "luma " << luma << ": " << pixelText(out, x, y);
                }
            }
            covered += alpha == 255;
            bare += alpha == 0;
        }
        EXPECT_GE(covered, 2);
        EXPECT_GE(bare, 2);
    }
}

TEST_F(GoldThroughPlugMain, RimAddsTheTubeOnlyAlongTheSilhouette) {
    constexpr float kRadius = 15.0f;
    const host::Image disc = test::discPicture(kWidth, kHeight, kWidth / 2.0f, kHeight / 2.0f, kRadius, 200, 170, 140);
    host::Image frames[2];
    for (int rim = 0; rim < 2; ++rim) {
        test::GoldRig rig(kWidth, kHeight);
        ASSERT_TRUE(rig.ready());
        rig.set("Rim_3D", static_cast<float>(rim));
        frames[rim] = rig.show(disc, kSettled);
    }
    // The tube follows the wide mask blur just inside the edge; give it a few pixels either way.
    int inBand = 0, changedInBand = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const float inside = kRadius - std::hypot(x + 0.5f - kWidth / 2.0f, y + 0.5f - kHeight / 2.0f);
            const int difference = channelDifference(frames[0], frames[1], x, y);
            if (inside > 6.0f || inside < -4.0f) {
                ASSERT_EQ(difference, 0) << (inside > 0 ? "inside " : "outside ") << pixelText(frames[1], x, y)
                                         << ", without rim " << pixelText(frames[0], x, y);
            } else if (inside >= 0.0f && inside <= 2.0f) {
                ++inBand;
                changedInBand += difference > 16;
            }
        }
    EXPECT_GT(changedInBand, inBand / 2) << "the tube covers the band just inside the edge";
}

TEST_F(GoldThroughPlugMain, InertiaZeroLeavesAMovingFigureWhereItIs) {
    // A figure walking 1 px a frame against one standing at its last position (whose picture no
    // Inertia changes). Edge_Smooth 0 takes the stabilisers' memory of the walk out of the
    // comparison. Inertia 0 from the start never drives the spring; switching it to 0 on the
    // last frame leaves the spring swinging (about 0.04 uv), so only the displacement's own
    // Inertia factor holds the picture; Inertia 1 throughout shows the lag this test looks for.
    constexpr int kFrames = 6;
    test::GoldRig standing(kWidth, kHeight);
    ASSERT_TRUE(standing.ready());
    standing.set("Edge_Smooth", 0);
    host::Image stood;
    for (int f = 0; f < kFrames; ++f) stood = standing.show(test::figurePicture(kWidth, kHeight));

    const struct {
        const char* what;
        float walking, lastFrame;
        bool displaced;
    } cases[] = {{"Inertia 0", 0, 0, false}, {"Inertia 1, then 0 on the last frame", 1, 0, false}, {"Inertia 1", 1, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::GoldRig walking(kWidth, kHeight);
        ASSERT_TRUE(walking.ready());
        walking.set("Edge_Smooth", 0);
        host::Image walked;
        for (int f = 0; f < kFrames; ++f) {
            walking.set("Inertia", f + 1 < kFrames ? c.walking : c.lastFrame);
            walked = walking.show(test::figurePicture(kWidth, kHeight, static_cast<float>(f - kFrames + 1)));
        }
        const test::PictureDifference d = test::compare(walked, stood);
        if (c.displaced) {
            EXPECT_GT(d.mean, 1.0) << "the lag of a moving body must show, or this test cannot see a fault";
        } else {
            EXPECT_EQ(d.max, 0) << "mean " << d.mean;
        }
    }
}

TEST_F(GoldThroughPlugMain, MotionRevealShowsTheUntouchedInputWhereNothingMoves) {
    test::GoldRig rig(kWidth, kHeight);
    ASSERT_TRUE(rig.ready());
    rig.set("Motion_Mode", 1);  // "Motion"
    rig.set("Motion", 1);
    rig.set("Rim_3D", 0.5f);
    rig.set("Volume_3D", 0.5f);
    const host::Image still = test::figurePicture(kWidth, kHeight);
    const host::Image shown = rig.show(still, kSettled);
    const test::PictureDifference d = test::compare(shown, still);
    EXPECT_LE(d.max, 1) << "mean " << d.mean;

    // Once the figure moves, the gold comes back where it moved; the empty surround stays empty.
    const host::Image moved = test::figurePicture(kWidth, kHeight, 4.0f);
    const host::Image out = rig.show(moved, 1);
    int gold = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            gold += channelDifference(out, moved, x, y) > 32;
            if (x < 10 || x >= kWidth - 10) {
                ASSERT_EQ(channelDifference(out, moved, x, y), 0) << pixelText(out, x, y);
            }
        }
    EXPECT_GT(gold, 40);
}
