// The parameter kinds behind declared inputs, without GL: what uniform each gives for the values
// a host sends, hostile ones included.
#include "ffgl/param_kinds.h"

#include <gtest/gtest.h>

namespace {

using namespace ffglqs;

TEST(ParamKinds, ColourGroupGivesStraightRgbaFromHueSaturationBrightnessAndAlpha) {
    // The default is given as straight RGBA, and the first read below shows that the hue
    // parameter's uniform returns those four values unchanged before any host value is set.
    const auto params = CreateColourParams("tint", {1.0f, 0.5f, 0.0f, 0.75f});
    ASSERT_EQ(params.size(), 4u);
    EXPECT_EQ(params[0]->GetType(), ffgl::FF_TYPE_HUE);
    EXPECT_EQ(params[3]->GetName(), "tint_alpha");
    // Only the hue parameter carries the group's uniform, a vec4. The other three report None, so
    // the group reaches the shader as one uniform.
    EXPECT_EQ(params[0]->GetUniformKind(), UniformKind::Vec4);
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(params[i]->GetUniformKind(), UniformKind::None) << params[i]->GetName();
    float v[4] = {};
    params[0]->GetUniformValue(v);
    EXPECT_NEAR(v[0], 1.0f, 1e-5f);
    EXPECT_NEAR(v[1], 0.5f, 1e-5f);
    EXPECT_NEAR(v[2], 0.0f, 1e-5f);
    EXPECT_NEAR(v[3], 0.75f, 1e-5f);
    // Each case sets hue, saturation and brightness, then reads RGB. Hue -0.25 wraps round to 0.75
    // and gives (0.5, 0, 1), and brightness -1 is clamped to 0, which gives black whatever the
    // saturation.
    const struct {
        float hue, saturation, brightness;
        float r, g, b;
    } cases[] = {{0, 1, 1, 1, 0, 0},          {1.0f / 3, 1, 1, 0, 1, 0}, {2.0f / 3, 1, 1, 0, 0, 1},
                 {1, 1, 1, 1, 0, 0},          {0.5f, 0, 0.5f, 0.5f, 0.5f, 0.5f},
                 {-0.25f, 1, 1, 0.5f, 0, 1},  {0.25f, 2, -1, 0, 0, 0}};  // out of range: wrapped or clamped
    for (const auto& c : cases) {
        params[0]->SetValue(c.hue);
        params[1]->SetValue(c.saturation);
        params[2]->SetValue(c.brightness);
        params[0]->GetUniformValue(v);
        EXPECT_NEAR(v[0], c.r, 1e-5f) << c.hue << " " << c.saturation << " " << c.brightness;
        EXPECT_NEAR(v[1], c.g, 1e-5f) << c.hue << " " << c.saturation << " " << c.brightness;
        EXPECT_NEAR(v[2], c.b, 1e-5f) << c.hue << " " << c.saturation << " " << c.brightness;
    }
    // Alpha is set on the fourth parameter but read back through the hue parameter's vec4.
    params[3]->SetValue(3.0f);
    params[0]->GetUniformValue(v);
    EXPECT_EQ(v[3], 1.0f) << "alpha is clamped";
}

TEST(ParamKinds, PointGroupIsOneVec2NamedAfterTheInput) {
    // The third and fourth arguments are the x and y ranges, as the y parameter's maximum of 2
    // shows.
    const auto params = CreatePointParams("at", {0.25f, 0.75f}, {0, 1}, {-1, 2});
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params[0]->GetName(), "at_x");
    EXPECT_EQ(params[0]->GetUniformName(), "at");
    EXPECT_EQ(params[0]->GetType(), ffgl::FF_TYPE_XPOS);
    EXPECT_EQ(params[1]->GetType(), ffgl::FF_TYPE_YPOS);
    EXPECT_EQ(params[1]->GetRange().max, 2.0f);
    // y is set on the second parameter yet read from the first, which carries the vec2 for both.
    params[1]->SetValue(1.5f);
    float v[4] = {};
    params[0]->GetUniformValue(v);
    EXPECT_EQ(v[0], 0.25f);
    EXPECT_EQ(v[1], 1.5f);
}

TEST(ParamKinds, MenuOfValuesSendsTheChosenValueForAnyIndex) {
    // The arguments are the labels, the value each label sends to the shader, and the default
    // index. The host sees and sets only the index, never the value.
    ParamValueOption menu("n", {"a", "b", "c"}, {4, 8, 16}, 1);
    EXPECT_EQ(menu.GetValue(), 1.0f) << "the host's value is the index";
    EXPECT_EQ(menu.GetElementValue(2), 2.0f);
    // Fractional indices round to the nearest entry (1.4 gives 8, 1.6 gives 16), and indices out
    // of range clamp to the first or last entry.
    const struct {
        float index, value;
    } cases[] = {{0, 4}, {1, 8}, {2, 16}, {1.4f, 8}, {1.6f, 16}, {-3, 4}, {99, 16}};
    for (const auto& c : cases) {
        menu.SetValue(c.index);
        float v[4] = {};
        menu.GetUniformValue(v);
        EXPECT_EQ(v[0], c.value) << c.index;
    }
}

TEST(ParamKinds, WholeNumberIsRounded) {
    ParamInteger n("n", 2.0f, {0, 10});
    EXPECT_EQ(n.GetType(), ffgl::FF_TYPE_INTEGER);
    EXPECT_EQ(n.GetUniformKind(), UniformKind::Int);
    // 5.4 rounds down to 5 in the int uniform; the range 0..10 leaves it alone.
    n.SetValue(5.4f);
    float v[4] = {};
    n.GetUniformValue(v);
    EXPECT_EQ(v[0], 5.0f);
}

TEST(ParamKinds, EventIsTrueForOneFrameAfterEachPress) {
    ParamEvent hit("hit");
    float v[4] = {};
    // Reads the uniform as the shader would see it this frame.
    auto pressed = [&] {
        hit.GetUniformValue(v);
        return v[0] != 0.0f;
    };
    EXPECT_FALSE(pressed());
    hit.SetValue(1.0f);
    hit.SetValue(0.0f);  // released before the frame
    EXPECT_TRUE(pressed());
    // SetValue(1) latches a press, which survives a release sent before the frame; FrameDone ends
    // the frame and clears the latch.
    hit.FrameDone();
    EXPECT_FALSE(pressed());
    hit.SetValue(1.0f);  // pressed and held
    EXPECT_TRUE(pressed());
    hit.FrameDone();
    EXPECT_FALSE(pressed()) << "holding is one press";
    EXPECT_EQ(hit.GetValue(), 0.0f) << "used up, as a trigger";
    hit.SetValue(1.0f);
    EXPECT_TRUE(pressed()) << "a host that never sends the release presses again";
}

}  // namespace
