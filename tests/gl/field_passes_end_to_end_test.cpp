// The field passes as a host sees them, through plugMain: a keyed disc moving across the frame
// drives the inertia and the motion reveal of the Gold output.
#include "framework/fx_base.h"
#include "pipeline/field_passes.h"
#include "support/gl_test_context.h"
#include "support/gold_rig.h"
#include "support/host_rig.h"
#include "support/in_process_plugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace orvo;

namespace {

// A wide output keeps the field small (480 x 120): every frame runs the physics over it.
constexpr int kWidth = 160, kHeight = 40;
constexpr float kDiscRadius = 12.0f;

// An opaque keyed disc with a one-pixel soft edge in a transparent surround; top row first.
host::Image discPicture(float cx, float cy) {
    host::Image picture(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            const float a = std::clamp(kDiscRadius + 0.5f - d, 0.0f, 1.0f);
            std::uint8_t* p = picture.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(std::lround(210 * a));
            p[1] = static_cast<std::uint8_t>(std::lround(180 * a));
            p[2] = static_cast<std::uint8_t>(std::lround(150 * a));
            p[3] = static_cast<std::uint8_t>(std::lround(255 * a));
        }
    return picture;
}

// Alpha-weighted mean column.
float centroidX(const host::Image& image) {
    double sum = 0, weight = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            sum += (x + 0.5) * image.pixel(x, y)[3];
            weight += image.pixel(x, y)[3];
        }
    return weight > 0 ? static_cast<float>(sum / weight) : -1.0f;
}

int largestDifference(const host::Image& a, const host::Image& b) {
    int worst = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) worst = std::max(worst, std::abs(a.rgba[i] - b.rgba[i]));
    return worst;
}

double meanDifference(const host::Image& a, const host::Image& b) {
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(a.rgba[i] - b.rgba[i]);
    return sum / static_cast<double>(a.rgba.size());
}

// One instance on the demo clock (frames 1/60 s apart, so the physics sees a steady 60 fps).
// The host rig with a new input picture every frame, from host time 1 s on.
struct PluginRig : test::HostRig {
    PluginRig() { time = 1.0; }
    bool create() { return HostRig::create(host::Image(kWidth, kHeight)); }
    void set(const char* name, float value) { EXPECT_TRUE(HostRig::set(name, value)); }
    host::Image frame(const host::Image& picture) {
        EXPECT_TRUE(input.update(picture));
        EXPECT_EQ(HostRig::frame(), ffgl::FF_SUCCESS);
        return output.read();
    }
};

class FieldPassesEndToEnd : public ::testing::Test {
private:
    test::DemoClock clock_;
};

}  // namespace

// Three instances see the same frames: Inertia 0, Inertia 1 with the effect's own nine taps, and
// Inertia 1 with the taps taken once per field texel by the pre-filter (forced on at this size).
TEST_F(FieldPassesEndToEnd, MovingDiscDisplacesTheGoldAgainstTheMotionWithInertia) {
    PluginRig still, taps, prefiltered;
    for (PluginRig* rig : {&still, &taps, &prefiltered}) {
        ASSERT_TRUE(rig->create());
        rig->set("Edge_Smooth", 0.0f);
    }
    still.set("Inertia", 0.0f);
    prefiltered.fx()->pipeline().fieldPasses().forceInertiaPrefilter = true;

    float cx = 50.0f;
    float lagTaps = 0, lagPrefiltered = 0, lagStill = 0;
    for (int frame = 0; frame < 7; ++frame) {
        if (frame >= 3) cx += 0.3f * kWidth / 60.0f;  // 0.3 uv per second to the right
        const host::Image picture = discPicture(cx, kHeight * 0.5f);
        const float truth = centroidX(picture);
        const host::Image a = still.frame(picture), b = taps.frame(picture), c = prefiltered.frame(picture);
        // The low-pass is interpolated between field texels instead of taken at every pixel:
        // the same picture but for a few edge pixels.
        EXPECT_LT(meanDifference(b, c), 0.05) << "pre-filter against the effect's own taps, frame " << frame;
        EXPECT_NEAR(centroidX(b), centroidX(c), 0.01f) << frame;
        lagStill = std::max(lagStill, std::fabs(centroidX(a) - truth));
        lagTaps = std::max(lagTaps, truth - centroidX(b));
        lagPrefiltered = std::max(lagPrefiltered, truth - centroidX(c));
    }
    EXPECT_TRUE(prefiltered.fx()->pipeline().lastFrame().inertiaPrefilter);
    EXPECT_FALSE(taps.fx()->pipeline().lastFrame().inertiaPrefilter);
    EXPECT_LT(lagStill, 0.25f) << "Inertia 0 keeps the gold on the body";
    EXPECT_GT(lagTaps, 2.0f) << "the gold lags behind the moving body";
    EXPECT_GT(lagPrefiltered, 2.0f);
    EXPECT_NEAR(lagPrefiltered, lagTaps, 0.1f);
    EXPECT_EQ(test::drainGLErrors(), "");
}

TEST_F(FieldPassesEndToEnd, MotionRevealShowsTheInputUntilThePerformerMoves) {
    PluginRig rig;
    ASSERT_TRUE(rig.create());
    rig.set("Motion_Mode", 1.0f);  // "Motion"
    rig.set("Motion", 1.0f);

    float cx = 50.0f;
    host::Image picture = discPicture(cx, kHeight * 0.5f);
    for (int frame = 0; frame < 4; ++frame) {
        const host::Image out = rig.frame(picture);
        EXPECT_LE(largestDifference(out, picture), 2) << "a still performer shows the untouched input, frame " << frame;
    }
    EXPECT_NE(rig.fx()->pipeline().fieldPasses().revealTexture(), 0u);

    host::Image out;
    for (int frame = 0; frame < 3; ++frame) {
        cx += 2.0f;
        picture = discPicture(cx, kHeight * 0.5f);
        out = rig.frame(picture);
    }
    // Gold where the disc's edge moved; the untouched input far from it.
    int gold = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* o = out.pixel(x, y);
            const std::uint8_t* p = picture.pixel(x, y);
            int difference = 0;
            for (int c = 0; c < 4; ++c) difference = std::max(difference, std::abs(o[c] - p[c]));
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - kHeight * 0.5f);
            if (d > kDiscRadius + 12.0f) {
                EXPECT_LE(difference, 2) << x << "," << y;
            }
            if (difference > 24) ++gold;
        }
    EXPECT_GT(gold, 40) << "a moving performer shows gold where it moves";
    EXPECT_EQ(test::drainGLErrors(), "");
}

// The "stab" stage as the parameters switch it: nothing for "Full Frame" without the reveal, the
// stabilised picture at the input's size for "Person", and at the working size for "50%".
TEST_F(FieldPassesEndToEnd, StabiliserFollowsScopeAndRenderScale) {
    PluginRig rig;
    ASSERT_TRUE(rig.create());
    const host::Image picture = discPicture(80.0f, 20.0f);
    rig.set("Scope", 0.0f);  // "Full Frame"
    rig.frame(picture);
    FieldPasses& passes = rig.fx()->pipeline().fieldPasses();
    EXPECT_EQ(rig.fx()->pipeline().lastFrame().input, rig.input.name());
    EXPECT_FALSE(passes.inputStabiliser().pair().allocated());

    rig.set("Scope", 1.0f);  // "Person"
    rig.frame(picture);
    EXPECT_EQ(passes.inputStabiliser().size(), (Size{kWidth, kHeight}));
    EXPECT_EQ(rig.fx()->pipeline().lastFrame().input, passes.inputStabiliser().pair().latest().texture);

    rig.set("Render_Scale", 3.0f);  // "50%"
    rig.frame(picture);
    EXPECT_EQ(passes.inputStabiliser().size(), (Size{kWidth / 2, kHeight / 2}));
    EXPECT_EQ(rig.fx()->pipeline().lastFrame().input, passes.inputStabiliser().pair().latest().texture);
    EXPECT_EQ(test::drainGLErrors(), "");
}
