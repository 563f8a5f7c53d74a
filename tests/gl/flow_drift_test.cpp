// The flow drift drawn once a frame on its grid and read bilinearly, against the literal program:
// Gold built from its source with the eight noises per pixel put back and the savings after them
// undone (a test-only variant), both instances fed the same moving performer frame by frame, over
// the looks of the golden and look tests. And an effect of a user's that calls flowDrift gets the
// frame's drift.
#include "framework/fx_base.h"
#include "host/plugin_host.h"
#include "support/gl_test_context.h"
#include "support/gold_rig.h"
#include "support/in_process_plugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace orvo;

namespace {

// Per channel, in 0..255 steps, in every frame: the mean, and the share of the channels more than
// 2 steps apart. A few pixels cannot be held to 2 steps by any approximation of the drift: there a
// tap of the relief lands on an almost transparent texel, whose colour divided by its alpha jumps
// with any change of the drift. Moving the literal drift by 2e-6 uv (a half float's rounding, a
// two-thousandth of a pixel at 1920 wide) puts 0.07 to 0.23 % of the channels more than 2 steps
// away, by up to 237. The drift pass measured 0.25 to 0.49 % at 160 x 90 and 0.02 to 1.0 % at
// 1920 x 1080 (Flow 3 the most), with means below 0.14.
constexpr double kMeanAllowed = 1.0;
constexpr int kMaxAllowed = 2;
constexpr double kShareBeyondMaxAllowed = 0.015;

// Gold's source as it was before the drift pass and the savings after it: each piece of today's
// text and what it replaced. The literal drift, the relief's height worked out from the input at
// every tap (not read from the relief height pass) with three divisions for its luma, the rim
// tube's noise worked out before the test that it cannot show.
struct Replacement {
    const char* now;
    const char* before;
};
const Replacement kLiteralPieces[] = {
    {"vec2 w = flowDrift(uv);",
     "vec2 w = (vec2(fbm3(vec3(3.0 * P.x, 3.0 * P.y, 0.3 * t)),"
     " fbm3(vec3(3.0 * P.x + 9.1, 3.0 * P.y + 9.1, 0.3 * t))) - 0.5) * 0.01;"},
    {R"(    return (2.0 * reliefHeight(p) + reliefHeight(p + vec2(o.x, 0.0)) + reliefHeight(p - vec2(o.x, 0.0))
            + reliefHeight(p + vec2(0.0, o.y)) + reliefHeight(p - vec2(0.0, o.y))) / 6.0;)",
     R"(    return (2.0 * LU(p) + LU(p + vec2(o.x, 0.0)) + LU(p - vec2(o.x, 0.0)) + LU(p + vec2(0.0, o.y))
            + LU(p - vec2(0.0, o.y))) / 6.0;)"},
    {R"(float LU(vec2 p) {
    vec4 c = srcPM(p);
    return c.a > 1e-4 ? luma(c.rgb) / c.a : 0.0;
})",
     "float LU(vec2 p) { return luma(srcRGB(p)); }"},
    {R"(    float b = field(uv).b;
    // The noise moves the tube by less than 0.725 * lumpy: beyond that it cannot show.
    float w0 = 1.0 - abs(b - cb) / hw;
    if (w0 + 0.725 * lumpy <= 0.0) return vec4(0.0);
    vec2 pp = toP(uv);
    float nz = (fbm2(7.0 * pp + vec2(0.0, 0.1 * time)) - 0.5) * lumpy * 1.2
             + (vnoise(30.0 * pp) - 0.5) * lumpy * 0.25;
    float w = w0 + nz;
)",
     R"(    vec2 pp = toP(uv);
    float nz = (fbm2(7.0 * pp + vec2(0.0, 0.1 * time)) - 0.5) * lumpy * 1.2
             + (vnoise(30.0 * pp) - 0.5) * lumpy * 0.25;
    float b = field(uv).b;
    float w = 1.0 - abs(b - cb) / hw + nz;
)"},
};

std::string withLiteralDrift(const std::string& source) {
    std::string literal = source;
    for (const Replacement& r : kLiteralPieces) {
        const std::size_t at = literal.find(r.now);
        if (at == std::string::npos) {
            ADD_FAILURE() << "Gold's source no longer holds:\n" << r.now;
            continue;
        }
        literal.replace(at, std::string(r.now).size(), r.before);
    }
    return literal;
}

// A Gold instance built from the literal variant of its source.
std::unique_ptr<test::GoldRig> literalGold(int width, int height) {
    orvo::testing::setEffectSourceEdit(withLiteralDrift);
    auto rig = std::make_unique<test::GoldRig>(width, height);
    orvo::testing::setEffectSourceEdit({});
    return rig;
}

struct Look {
    const char* name;
    std::vector<std::pair<const char*, float>> settings;
};

void PrintTo(const Look& look, std::ostream* os) { *os << look.name; }

struct Clip {
    int width, height, frames;
    float pixelsPerFrame;  // the performer walks right this far each frame
};

class FlowDriftAgainstLiteral : public test::GoldSuite, public ::testing::WithParamInterface<Look> {
protected:
    // Both instances draw the clip; every frame's pictures stay within the tolerance.
    void runClip(const Clip& clip, const Look& look) {
        test::GoldRig fast(clip.width, clip.height);
        std::unique_ptr<test::GoldRig> literal = literalGold(clip.width, clip.height);
        ASSERT_TRUE(fast.ready() && literal->ready());
        ASSERT_TRUE(test::pluginObject<FXBase>(fast.instance())->configuration().flowDrift);
        ASSERT_FALSE(test::pluginObject<FXBase>(literal->instance())->configuration().flowDrift);
        ASSERT_TRUE(test::pluginObject<FXBase>(fast.instance())->configuration().reliefHeight);
        ASSERT_FALSE(test::pluginObject<FXBase>(literal->instance())->configuration().reliefHeight);
        for (const auto& [name, value] : look.settings) {
            fast.set(name, value);
            literal->set(name, value);
        }
        double worstMean = 0.0, worstShare = 0.0;
        for (int frame = 0; frame < clip.frames; ++frame) {
            const host::Image picture =
                test::figurePicture(clip.width, clip.height, clip.pixelsPerFrame * static_cast<float>(frame));
            const host::Image a = fast.show(picture), b = literal->show(picture);
            const test::PictureDifference d = test::compare(a, b);
            long beyond = 0;
            for (std::size_t i = 0; i < a.rgba.size(); ++i) beyond += std::abs(a.rgba[i] - b.rgba[i]) > kMaxAllowed;
            const double share = static_cast<double>(beyond) / static_cast<double>(a.rgba.size());
            EXPECT_LE(d.mean, kMeanAllowed) << "frame " << frame;
            EXPECT_LE(share, kShareBeyondMaxAllowed) << "frame " << frame << ", largest difference " << d.max;
            if ((d.mean > kMeanAllowed || share > kShareBeyondMaxAllowed) && share > worstShare) {
                const std::string stem = std::string(look.name) + "-" + std::to_string(clip.width);
                test::writePreview("flow-drift", stem + "-drift-pass", a, 1);
                test::writePreview("flow-drift", stem + "-literal", b, 1);
            }
            worstMean = std::max(worstMean, d.mean);
            worstShare = std::max(worstShare, share);
        }
        char text[32];
        std::snprintf(text, sizeof text, "%.4f", worstMean);
        RecordProperty("worst_mean_" + std::to_string(clip.width), text);
        std::snprintf(text, sizeof text, "%.5f", worstShare);
        RecordProperty("worst_share_beyond_2_" + std::to_string(clip.width), text);
        EXPECT_EQ(test::drainGLErrors(), "");
    }
};

}  // namespace

// Small pictures, where the grid is finer than the pixels, free-running over many frames.
TEST_P(FlowDriftAgainstLiteral, MovingPerformerAtASmallSize) { runClip({160, 90, 40, 1.5f}, GetParam()); }

// Full HD, where a grid texel spans four pixels: a few frames, the performer walking.
TEST_P(FlowDriftAgainstLiteral, MovingPerformerAtFullHd) { runClip({1920, 1080, 3, 12.0f}, GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Looks, FlowDriftAgainstLiteral,
    ::testing::Values(Look{"default", {}}, Look{"flow_0", {{"Flow", 0.0f}}}, Look{"flow_3", {{"Flow", 3.0f}}},
                      Look{"rim_3d", {{"Rim_3D", 1.0f}}}, Look{"volume_3d", {{"Volume_3D", 1.0f}}},
                      Look{"smooth_0", {{"Smooth", 0.0f}}}, Look{"smooth_1", {{"Smooth", 1.0f}}},
                      Look{"golden", {{"Rim_3D", 0.5f}, {"Volume_3D", 0.5f}}},
                      Look{"render_scale_75", {{"Render_Scale", 2.0f}}}),  // the "75%" option
    [](const ::testing::TestParamInfo<Look>& info) { return std::string(info.param.name); });

namespace {

// An effect of a user's, with a Flow parameter or without (the drift's rate is then 1): red is
// how far the drift it reads lies from the literal drift at its pixel, one step per kStepUv;
// unbound, the read would give 0 and red would be full.
constexpr float kStepUv = 1e-6f;
// The bilinear read of the field-sized grid lies within 1.4e-4 uv of the formula (measured at
// 1920 x 1080, where a grid texel spans four pixels), a quarter of a pixel.
constexpr int kDriftStepsAllowed = 200;

class DriftProbe : public FXBase {
public:
    explicit DriftProbe(float flow) {
        if (flow >= 0.0f) AddParam(ffglqs::ParamRange::Create("Flow", flow, {0.0f, 3.0f}));
        setupEffect(std::string(flow >= 0.0f ? "#define RATE Flow\n" : "#define RATE 1.0\n") + R"(
void main()
{
    vec2 uv = i_uv / maxUV;
    vec2 d = abs(flowDrift(uv) - flowDriftAt(toP(uv), time * RATE));
    fragColor = vec4(max(d.x, d.y) / )" + std::to_string(kStepUv * 255.0f) + R"(, 0.0, 0.0, 1.0);
}
)",
                    0, 4, 0);
    }

protected:
    void UpdateClock() override { time_ = 37.25f; }
};

}  // namespace

TEST(FlowDrift, AUsersEffectThatCallsItGetsTheFramesDrift) {
    ASSERT_TRUE(test::ensureGLContext());
    const int width = 1920, height = 1080;
    host::InputTexture input;
    host::HostFramebuffer output;
    ASSERT_TRUE(input.create(test::solidImage(width, height, 200, 100, 50, 255)) && output.create(width, height));
    for (const float flow : {-1.0f, 0.0f, 0.3f, 3.0f}) {
        SCOPED_TRACE(flow < 0.0f ? std::string("no Flow") : "Flow " + std::to_string(flow));
        DriftProbe probe(flow);
        ASSERT_TRUE(probe.configuration().flowDrift);
        const ffgl::FFGLViewportStruct viewport{0, 0, width, height};
        ASSERT_EQ(probe.InitGL(&viewport), ffgl::FF_SUCCESS);
        ffgl::FFGLTextureStruct record = input.record();
        ffgl::FFGLTextureStruct* list[] = {&record};
        ffgl::ProcessOpenGLStruct frame{1, list, output.framebuffer()};
        output.bind();
        EXPECT_EQ(probe.ProcessOpenGL(&frame), ffgl::FF_SUCCESS);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        const host::Image picture = output.read();
        int worst = 0;
        for (size_t i = 0; i < picture.rgba.size(); i += 4) worst = std::max(worst, static_cast<int>(picture.rgba[i]));
        EXPECT_LE(worst, kDriftStepsAllowed) << "the drift read lies " << worst * kStepUv << " uv from the formula";
        probe.DeInitGL();
    }
    input.release();
    output.release();
    EXPECT_EQ(test::drainGLErrors(), "");
}
