// Gold's off switches: while Rim_3D, Volume_3D and Motion_Mode are all exactly 0 the main pass
// draws the program compiled with them as constants, and that program draws what the effect
// program draws. Two instances see the same moving performer frame by frame, one with the tube
// and the shading at 0 and one with them at 1e-6: the effect program leaves both out below 0.001
// on its own, so the two pictures are the same look drawn by the two programs.
#include "framework/fx_base.h"
#include "support/gold_rig.h"
#include "support/in_process_plugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace orvo;

namespace {

constexpr float kHair = 1e-6f;

bool drewOffSwitchProgram(test::GoldRig& rig) {
    return test::pluginObject<FXBase>(rig.instance())->pipeline().lastFrame().offSwitchProgram;
}

struct Look {
    const char* name;
    std::vector<std::pair<const char*, float>> settings;
};

void PrintTo(const Look& look, std::ostream* os) { *os << look.name; }

class OffSwitchProgram : public test::GoldSuite, public ::testing::WithParamInterface<Look> {};

}  // namespace

// Free-running over a walking performer: a difference that builds up over frames (the field
// histories, the physics) would show in the later frames.
TEST_P(OffSwitchProgram, DrawsWhatTheEffectProgramDrawsFrameByFrame) {
    const int width = 160, height = 90, frames = 30;
    test::GoldRig off(width, height), on(width, height);
    ASSERT_TRUE(off.ready() && on.ready());
    for (const auto& [name, value] : GetParam().settings) {
        off.set(name, value);
        on.set(name, value);
    }
    on.set("Rim_3D", kHair);
    on.set("Volume_3D", kHair);
    int worst = 0;
    double worstMean = 0.0;
    for (int frame = 0; frame < frames; ++frame) {
        const host::Image picture = test::figurePicture(width, height, 1.5f * static_cast<float>(frame));
        const host::Image a = off.show(picture), b = on.show(picture);
        ASSERT_TRUE(drewOffSwitchProgram(off)) << "frame " << frame;
        ASSERT_FALSE(drewOffSwitchProgram(on)) << "frame " << frame;
        const test::PictureDifference d = test::compare(a, b);
        EXPECT_LE(d.max, 1) << "frame " << frame << ", mean " << d.mean;
        worst = std::max(worst, d.max);
        worstMean = std::max(worstMean, d.mean);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d / %.4f", worst, worstMean);
    RecordProperty("worst_max_and_mean", text);
}

INSTANTIATE_TEST_SUITE_P(
    Looks, OffSwitchProgram,
    ::testing::Values(Look{"default", {}}, Look{"flow_3_smooth_1", {{"Flow", 3.0f}, {"Smooth", 1.0f}}},
                      Look{"luma_key_inertia_2", {{"Mask_Source", 1.0f}, {"Inertia", 2.0f}}},
                      Look{"full_frame", {{"Scope", 0.0f}}},
                      Look{"render_scale_75", {{"Render_Scale", 2.0f}}},  // the "75%" option
                      Look{"debris", {{"Debris", 1.0f}, {"Material", 1.0f}}}),
    [](const ::testing::TestParamInfo<Look>& info) { return std::string(info.param.name); });

// Any one switch above 0 brings the effect program back, and all of them at 0 again the other.
TEST_F(OffSwitchProgram, AnySwitchOnDrawsTheEffectProgram) {
    test::GoldRig rig(64, 36);
    ASSERT_TRUE(rig.ready());
    const host::Image picture = test::figurePicture(64, 36);
    rig.show(picture);
    EXPECT_TRUE(drewOffSwitchProgram(rig));
    for (const char* name : {"Rim_3D", "Volume_3D", "Motion_Mode"}) {
        SCOPED_TRACE(name);
        rig.set(name, 1.0f);
        rig.show(picture);
        EXPECT_FALSE(drewOffSwitchProgram(rig));
        rig.set(name, 0.0f);
        rig.show(picture);
        EXPECT_TRUE(drewOffSwitchProgram(rig));
    }
}
