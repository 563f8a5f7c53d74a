// The fast field passes and the literal chain, each in an instance of its own with its own
// histories, run free over a moving performer; the Gold pictures they lead to are compared frame
// by frame. The pass tests start the literal programs from the fast passes' state every frame,
// so they cannot see a difference that builds up over frames: this one can.
#include "framework/fx_base.h"
#include "pipeline/field_passes.h"
#include "support/gl_test_context.h"
#include "support/gold_rig.h"
#include "support/in_process_plugin.h"
#include "support/literal_field_chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

using namespace orvo;

namespace {

// 16:9, so the field is 480 x 270 with square texels on screen.
constexpr int kWidth = 160, kHeight = 90;
// Still while the histories warm up, then moving right at 0.6 picture widths per second, then
// still again while the spring rings out.
constexpr int kStillFrames = 6, kMovingFrames = 15, kFrames = 36;
constexpr float kSpeed = 0.6f;

// The pictures of the two chains may differ by this much in every frame: the mean over all
// channels, and the share of pixels with a channel more than 4 steps apart.
constexpr double kMeanAllowed = 0.05;            // 0..255 steps
constexpr double kBeyondFourAllowed = 0.005;     // share of the pixels

// A shaded, striped disc: the relief has something to follow everywhere inside. Opaque on a dark
// opaque ground for the luma key; keyed (transparent around it) otherwise.
host::Image discClipFrame(float centreX, bool opaqueGround) {
    host::Image image(kWidth, kHeight);
    const float cy = kHeight * 0.5f, radius = kHeight * 0.3f;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float coverage = std::clamp(radius + 0.5f - std::hypot(px - centreX, py - cy), 0.0f, 1.0f);
            // Lit from the upper left, with diagonal stripes that move with the disc.
            const float light = 0.75f - 0.3f * ((px - centreX) + (py - cy)) / (2.0f * radius);
            const float stripe = 0.85f + 0.15f * std::sin(((px - centreX) + 0.5f * (py - cy)) * 0.7f);
            const float disc[3] = {0.9f * light * stripe, 0.75f * light * stripe, 0.55f * light * stripe};
            const float ground[3] = {0.03f, 0.035f, 0.05f};
            std::uint8_t* p = image.pixel(x, y);
            if (opaqueGround) {
                for (int k = 0; k < 3; ++k)
                    p[k] = static_cast<std::uint8_t>(std::lround(255.0f * (disc[k] * coverage + ground[k] * (1 - coverage))));
                p[3] = 255;
            } else {
                for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(std::lround(255.0f * disc[k] * coverage));
                p[3] = static_cast<std::uint8_t>(std::lround(255.0f * coverage));
            }
        }
    return image;
}

struct FrameDifference {
    double mean = 0.0;        // 0..255 steps, over every channel
    double beyondFour = 0.0;  // share of the pixels with a channel more than 4 steps apart
};

FrameDifference difference(const host::Image& a, const host::Image& b) {
    FrameDifference d;
    long sum = 0, beyond = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        int largest = 0;
        for (int k = 0; k < 4; ++k) {
            const int c = std::abs(a.rgba[i + k] - b.rgba[i + k]);
            sum += c;
            largest = std::max(largest, c);
        }
        beyond += largest > 4;
    }
    d.mean = static_cast<double>(sum) / static_cast<double>(a.rgba.size());
    d.beyondFour = static_cast<double>(beyond) / static_cast<double>(a.rgba.size() / 4);
    return d;
}

struct Look {
    const char* name;
    float maskSource;  // 0 alpha, 1 luma key
    float inertia;
};

void PrintTo(const Look& look, std::ostream* os) { *os << look.name; }

class FieldsFreeRunning : public ::testing::TestWithParam<Look> {};

}  // namespace

TEST_P(FieldsFreeRunning, LiteralChainAndFastPassesLeadToTheSamePicture) {
    const Look& look = GetParam();
    const bool lumaKey = look.maskSource > 0.5f;
    test::GoldRig fast(kWidth, kHeight), literal(kWidth, kHeight);
    ASSERT_TRUE(fast.ready() && literal.ready());
    test::LiteralFieldChain chain;
    ASSERT_TRUE(chain.compile());
    // The Gold effect runs the motion pass.
    test::pluginObject<FXBase>(literal.instance())->pipeline().fieldPasses().referenceChain =
        [&chain](FrameContext& ctx, FieldTargets& fields) { chain.run(ctx, fields, true); };
    for (test::GoldRig* rig : {&fast, &literal}) {
        rig->set("Mask_Source", look.maskSource);
        rig->set("Inertia", look.inertia);
    }

    float centreX = kWidth * 0.3f;
    FrameDifference worst;
    int worstFrame = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        if (frame >= kStillFrames && frame < kStillFrames + kMovingFrames) centreX += kSpeed * kWidth / 60.0f;
        const host::Image picture = discClipFrame(centreX, lumaKey);
        const host::Image a = fast.show(picture), b = literal.show(picture);
        const FrameDifference d = difference(a, b);
        EXPECT_LE(d.mean, kMeanAllowed) << "frame " << frame;
        EXPECT_LE(d.beyondFour, kBeyondFourAllowed) << "frame " << frame;
        if (d.mean > worst.mean) worstFrame = frame;
        worst.mean = std::max(worst.mean, d.mean);
        worst.beyondFour = std::max(worst.beyondFour, d.beyondFour);
        if (HasFailure() && frame == worstFrame) {
            test::writePreview("fields-free-running", std::string(look.name) + "-fast", a);
            test::writePreview("fields-free-running", std::string(look.name) + "-literal", b);
        }
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", worst.mean);
    RecordProperty("worst_mean_difference", text);
    std::snprintf(text, sizeof text, "%.5f", worst.beyondFour);
    RecordProperty("worst_share_beyond_4", text);
    RecordProperty("worst_frame", worstFrame);
    chain.release();
    EXPECT_EQ(test::drainGLErrors(), "");
}

INSTANTIATE_TEST_SUITE_P(Looks, FieldsFreeRunning,
                         ::testing::Values(Look{"default", 0.0f, 1.0f}, Look{"luma_key_inertia_2", 1.0f, 2.0f}),
                         [](const ::testing::TestParamInfo<Look>& info) { return std::string(info.param.name); });
