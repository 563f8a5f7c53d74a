// The ISF runtime on real GL, with small ISF files written for each behaviour: persistent and
// float targets that keep their contents and follow the output's size, targets that do not
// persist, size expressions with inputs, ISF's uniforms per pass and per frame, a vertex file
// with isf_vertShaderInit and a varying, imported pictures, the last pass's target copied to the
// output, a host viewport that does not start at (0, 0), and every GL object given back.
#include "ffgl/plugin_clock.h"
#include "host/plugin_host.h"
#include "isf/isf_plugin.h"
#include "support/gl_hygiene_fixture.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvo {
namespace {

std::int64_t g_now = 0;
std::int64_t injectedClock() { return g_now; }
// The injected clock counts nanoseconds, so one millisecond is 1,000,000 ticks.
constexpr std::int64_t kMillisecond = 1'000'000LL;

// An ISF file made into its plugin, drawn into a host framebuffer with the wall clock the test
// moves.
class IsfRuntime : public test::GLHygieneTest {
protected:
    void SetUp() override {
        test::GLHygieneTest::SetUp();
        // Unsetting FX_DEMO_CLOCK and resetting the cached lookup means the clock the plugin reads
        // comes from the injected wall clock source. That source starts at 1,000,000 ms.
        env_.unset("FX_DEMO_CLOCK");
        orvo::testing::resetDemoClockLookup();
        orvo::testing::setWallClockSource(injectedClock);
        g_now = 1'000'000 * kMillisecond;
    }
    void TearDown() override {
        // The plugin's GL objects are given back before the host textures are released, and all of
        // this happens before the base class's TearDown. Restoring the wall clock source to null
        // leaves no injected clock behind for other tests.
        if (plugin_) plugin_->DeInitGL();
        plugin_.reset();
        input_.release();
        output_.release();
        orvo::testing::setWallClockSource(nullptr);
        orvo::testing::resetDemoClockLookup();
        test::GLHygieneTest::TearDown();
    }

    bool make(const std::string& text, const std::string& vertex = {}, int width = 16, int height = 8,
              std::vector<isf::ImportedPicture> pictures = {}) {
        // Pictures are matched to the file's imported entries by name; a given picture with no
        // matching name is ignored.
        isf::IsfFile file = isf::readIsf("test.fs", text, vertex);
        for (isf::ImportedPicture& p : file.imported)
            for (const isf::ImportedPicture& given : pictures)
                if (given.name == p.name) p = given;
        EXPECT_TRUE(file.runnable()) << file.describeProblems() << file.describeUnsupported();
        plugin_ = std::make_unique<isf::IsfPlugin>(file);
        const ffgl::FFGLViewportStruct viewport{0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height)};
        // The host picture and framebuffer are only created after InitGL succeeds.
        if (plugin_->InitGL(&viewport) != ffgl::FF_SUCCESS) return false;
        return resize(width, height);
    }
    bool resize(int width, int height) {
        // The old objects are released before new ones are created, so a resize never holds two
        // sets at once.
        output_.release();
        input_.release();
        host::Image picture(width, height);
        // Every pixel's alpha is set to 255, so the input picture is opaque. The other channels
        // stay as host::Image builds them.
        for (size_t i = 0; i < picture.rgba.size(); i += 4) picture.rgba[i + 3] = 255;
        return output_.create(width, height) && input_.create(picture);
    }
    // One frame, `milliseconds` after the last.
    bool frame(int milliseconds = 20, const GLint* viewport = nullptr) {
        // The clock moves before drawing, so the frame's TIME already includes this step.
        g_now += milliseconds * kMillisecond;
        ffgl::FFGLTextureStruct record = input_.record();
        ffgl::FFGLTextureStruct* list[1] = {&record};
        ffgl::ProcessOpenGLStruct process{};
        // Only a filter role is given the input texture; for any other role the count is 0.
        process.numInputTextures = plugin_->role() == isf::Role::Filter ? 1 : 0;
        process.inputTextures = list;
        process.HostFBO = output_.framebuffer();
        output_.bind();
        // The optional viewport is set after the host framebuffer is bound, and the plugin finds
        // it already in place.
        if (viewport) glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        const bool drawn = plugin_->ProcessOpenGL(&process) == ffgl::FF_SUCCESS;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return drawn;
    }
    // The float texels of a target, bottom row first.
    std::vector<float> target(const std::string& name, int* width = nullptr, int* height = nullptr) {
        // latestTarget gives the most recent texture for the name. A missing target fails the
        // expectation and yields an empty vector.
        const RenderTarget* t = plugin_->renderer().targets().latestTarget(name);
        EXPECT_NE(t, nullptr) << name;
        if (!t) return {};
        if (width) *width = static_cast<int>(t->width);
        if (height) *height = static_cast<int>(t->height);
        std::vector<float> texels(static_cast<size_t>(t->width) * t->height * 4);
        glBindTexture(GL_TEXTURE_2D, t->texture);
        // Level 0 is read back as RGBA floats, so float targets show values outside [0, 1] without
        // clamping.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return texels;
    }
    std::array<float, 4> texel(const std::string& name, int x, int y) {
        int width = 0;
        const std::vector<float> texels = target(name, &width);
        const size_t at = (static_cast<size_t>(y) * width + x) * 4;
        // An index past the end gives four zeros instead of reading out of range.
        if (at + 3 >= texels.size()) return {};
        return {texels[at], texels[at + 1], texels[at + 2], texels[at + 3]};
    }
    // The output's premultiplied bytes at GL pixel (x, y).
    std::array<int, 4> output(int x, int y) {
        const host::Image image = output_.read();
        // The image stores rows from the top, while GL's y counts from the bottom, so the row is
        // flipped.
        const std::uint8_t* p = image.pixel(x, image.height - 1 - y);
        return {p[0], p[1], p[2], p[3]};
    }

    test::ScopedEnv env_;
    std::unique_ptr<isf::IsfPlugin> plugin_;
    host::InputTexture input_;
    host::HostFramebuffer output_;
};

TEST_F(IsfRuntime, PersistentFloatTargetsAccumulateAndStartAgainWhenTheOutputIsResized) {
    ASSERT_TRUE(make(R"j(/*{"ISFVSN": "2", "PASSES": [{"TARGET": "sum", "PERSISTENT": true, "FLOAT": true},
                                                   {"TARGET": "once"}, {}]}*/
void main() {
    if (PASSINDEX == 0) gl_FragColor = IMG_THIS_PIXEL(sum) + vec4(0.25, -0.5, 2.0, 1.0);
    else if (PASSINDEX == 1) gl_FragColor = IMG_THIS_PIXEL(once) + vec4(0.25);
    else gl_FragColor = vec4(IMG_THIS_PIXEL(sum).a / 10.0, IMG_THIS_PIXEL(once).r, 0.0, 1.0);
})j"));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(frame());
    // Three frames each add (0.25, −0.5, 2, 1), giving (0.75, −1.5, 6, 3); negative values and
    // values above 1 survive in the float target.
    EXPECT_EQ(texel("sum", 5, 3), (std::array<float, 4>{0.75f, -1.5f, 6.0f, 3.0f})) << "kept, and not clamped";
    // A target that is not persistent reads 0 each frame, so it only ever holds 0.25, stored in 8
    // bits as 64 / 255.
    EXPECT_EQ(texel("once", 5, 3)[0], 64 / 255.0f) << "a target that does not persist starts every frame cleared";
    // sum.a / 10 = 0.3, and 0.3 × 255 = 76.5.
    EXPECT_NEAR(output(5, 3)[0], 76.5, 1.0) << "the output reads the sum";  // 3 / 10 of 255

    // The output grows: the targets follow its size, and start again.
    ASSERT_TRUE(resize(24, 12));
    ASSERT_TRUE(frame());
    int width = 0, height = 0;
    target("sum", &width, &height);
    EXPECT_EQ(width, 24);
    EXPECT_EQ(height, 12);
    // After the resize, alpha 1 means the sum held one frame's addition instead of four.
    EXPECT_EQ(texel("sum", 20, 10)[3], 1.0f);
    expectCleanDeletes("after a resize");
}

TEST_F(IsfRuntime, SizeExpressionsReadTheOutputSizeAndInputsEveryFrame) {
    ASSERT_TRUE(make(R"j(/*{"ISFVSN": "2",
        "INPUTS": [{"NAME": "rows", "TYPE": "long", "MIN": 1, "MAX": 8, "DEFAULT": 2}],
        "PASSES": [{"TARGET": "small", "WIDTH": "floor($WIDTH/4.0)", "HEIGHT": "$rows * 3", "FLOAT": true}, {}]}*/
void main() {
    gl_FragColor = PASSINDEX == 0 ? vec4(RENDERSIZE, gl_FragCoord.xy) : IMG_NORM_PIXEL(small, vec2(0.0)) / 255.0;
})j"));
    ASSERT_TRUE(frame());
    int width = 0, height = 0;
    target("small", &width, &height);
    // floor(16 / 4) = 4 columns, and rows 2 × 3 = 6.
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 6);
    // Texel (2, 1) of the 4 x 6 target has its centre at (2.5, 1.5), and RENDERSIZE is the pass's
    // own size, not the output's.
    EXPECT_EQ(texel("small", 2, 1), (std::array<float, 4>{4.0f, 6.0f, 2.5f, 1.5f})) << "RENDERSIZE and gl_FragCoord of the pass";
    plugin_->SetFloatParameter(0, 3.0f);
    ASSERT_TRUE(frame());
    target("small", &width, &height);
    // Changing rows to 3 gives 3 × 3 = 9 on the next frame, since the expression is evaluated
    // again.
    EXPECT_EQ(height, 9) << "an input in the expression";
}

TEST_F(IsfRuntime, UniformsPerPassAndPerFrame) {
    ASSERT_TRUE(make(R"j(/*{"ISFVSN": "2", "PASSES": [{"TARGET": "first", "FLOAT": true}, {"TARGET": "second", "FLOAT": true}, {}]}*/
void main() {
    gl_FragColor = vec4(float(PASSINDEX), float(FRAMEINDEX), TIME, TIMEDELTA);
    if (PASSINDEX == 2) gl_FragColor = vec4(DATE.y >= 1.0 && DATE.y <= 12.0, DATE.z >= 1.0, DATE.w >= 0.0 && DATE.w < 86400.0, DATE.x > 2000.0);
})j"));
    // The first frame is drawn 250 ms after the clock's start in SetUp, which gives TIME 0.25.
    ASSERT_TRUE(frame(250));
    const std::array<float, 4> first = texel("first", 1, 1);
    EXPECT_EQ(first[0], 0.0f);
    EXPECT_EQ(first[1], 0.0f) << "FRAMEINDEX starts at 0";
    EXPECT_NEAR(first[2], 0.25f, 1e-4f) << "TIME: seconds since the effect started";
    EXPECT_EQ(first[3], 0.0f) << "TIMEDELTA is 0 on the first frame";
    // Forty more milliseconds give TIME 0.29 and TIMEDELTA 0.04.
    ASSERT_TRUE(frame(40));
    const std::array<float, 4> second = texel("second", 1, 1);
    EXPECT_EQ(second[0], 1.0f) << "PASSINDEX";
    EXPECT_EQ(second[1], 1.0f);
    EXPECT_NEAR(second[2], 0.29f, 1e-4f);
    EXPECT_NEAR(second[3], 0.04f, 1e-4f);
    // "first" is read again after the second frame, and it must show the same TIME as "second".
    EXPECT_EQ(texel("first", 1, 1)[2], second[2]) << "every pass of a frame sees the same TIME";
    // Each DATE test in the final pass writes 1.0, so all four output channels read 255.
    EXPECT_EQ(output(1, 1), (std::array<int, 4>{255, 255, 255, 255})) << "DATE: year, month, day, seconds";
}

TEST_F(IsfRuntime, AVertexFileWithIsfVertShaderInitAndVaryings) {
    const char* const vertex = R"(varying vec2 doubled;
void main() {
    isf_vertShaderInit();
    doubled = isf_FragNormCoord * 2.0;
})";
    ASSERT_TRUE(make(R"j(/*{"ISFVSN": "2"}*/
varying vec2 doubled;
void main() { gl_FragColor = vec4(doubled * 0.25, 0.0, 1.0); })j", vertex));
    // doubled × 0.25 is isf_FragNormCoord × 0.5, giving (0.390625, 0.15625), which is (100, 40) in
    // bytes.
    ASSERT_TRUE(frame());
    // Pixel (12, 2) of 16 x 8: isf_FragNormCoord (0.78125, 0.3125).
    EXPECT_EQ(output(12, 2), (std::array<int, 4>{100, 40, 0, 255}));

    // Version 1's names.
    plugin_->DeInitGL();
    ASSERT_TRUE(make(R"j(/*{"DESCRIPTION": "v1"}*/
void main() { gl_FragColor = vec4(vv_FragNormCoord, 0.0, 1.0); })j",
                     "void main() { vv_vertShaderInit(); }"));
    ASSERT_TRUE(frame());
    // vv_FragNormCoord is written out directly: 0.78125 × 255 ≈ 199 and 0.3125 × 255 ≈ 80.
    EXPECT_EQ(output(12, 2), (std::array<int, 4>{199, 80, 0, 255}));
}

TEST_F(IsfRuntime, ImportedPicturesAreReadByName) {
    isf::ImportedPicture picture;
    picture.name = "lut";
    picture.width = 2;
    picture.height = 1;
    picture.rgba = {255, 0, 0, 255, 0, 0, 255, 128};  // red, then half-covered blue (straight)
    ASSERT_TRUE(make(R"j(/*{"ISFVSN": "2", "IMPORTED": {"lut": {"PATH": "lut.png"}}}*/
void main() {
    gl_FragColor = gl_FragCoord.x < 8.0 ? IMG_PIXEL(lut, vec2(0.5, 0.5)) : IMG_NORM_PIXEL(lut, vec2(0.9, 0.5));
    gl_FragColor.g = IMG_SIZE(lut).x / 4.0;
})j",
                     {}, 16, 8, {picture}));
    ASSERT_TRUE(frame());
    // The left half reads the first lut texel, which is red; green is then set to IMG_SIZE.x / 4 =
    // 2 / 4 = 0.5, which gives 128.
    EXPECT_EQ(output(2, 2), (std::array<int, 4>{255, 128, 0, 255}));
    // At 0.9 the second texel is read: straight blue with alpha 128. Green is 0.5 × 128 / 255,
    // about 64, once premultiplied.
    EXPECT_EQ(output(12, 2), (std::array<int, 4>{0, 64, 128, 128})) << "straight in the picture, premultiplied out";
}

TEST_F(IsfRuntime, TheLastPasssTargetIsCopiedToTheOutputWithItsEdgeConversion) {
    ASSERT_TRUE(make(R"j(/*{"ISFVSN": "2", "PASSES": [{"TARGET": "last", "PERSISTENT": true}]}*/
void main() { gl_FragColor = vec4(1.0, 0.5, 0.25, 0.5); })j"));
    ASSERT_TRUE(frame());
    // (1, 0.5, 0.25, 0.5) premultiplied is (0.5, 0.25, 0.125, 0.5), which is 128, 64, 32 and 128
    // in bytes.
    EXPECT_EQ(output(3, 3), (std::array<int, 4>{128, 64, 32, 128}));
}

TEST_F(IsfRuntime, AHostViewportThatDoesNotStartAtTheCornerKeepsPixelCoordinates) {
    ASSERT_TRUE(make(R"j(/*{"ISFVSN": "2"}*/
void main() { gl_FragColor = vec4(gl_FragCoord.xy / 16.0, RENDERSIZE.x / 16.0, 1.0); })j", {}, 32, 16));
    // A 16 x 8 viewport at (8, 4) inside the 32 x 16 output.
    const GLint viewport[4] = {8, 4, 16, 8};
    ASSERT_TRUE(frame(20, viewport));
    // gl_FragCoord (0.5, 0.5) / 16 ≈ 8 in bytes, and RENDERSIZE.x / 16 = 1 gives 255.
    EXPECT_EQ(output(8, 4), (std::array<int, 4>{8, 8, 255, 255})) << "the viewport's first pixel is (0.5, 0.5)";
    EXPECT_EQ(output(2, 2), (std::array<int, 4>{0, 0, 0, 0})) << "nothing outside the viewport";
}

TEST_F(IsfRuntime, EveryObjectIsGivenBackAndAFileThatDoesNotCompileLeavesNothing) {
    ASSERT_TRUE(make(R"j(/*{"ISFVSN": "2", "PASSES": [{"TARGET": "a", "PERSISTENT": true, "FLOAT": true}, {"TARGET": "b"}, {}]}*/
void main() { gl_FragColor = IMG_THIS_PIXEL(a) + IMG_THIS_PIXEL(b) * 0.5; })j"));
    ASSERT_TRUE(frame());
    ASSERT_TRUE(frame());
    // After two frames the persistent and transient targets must both exist before DeInitGL is
    // checked to free them.
    EXPECT_GT(plugin_->renderer().targets().allocatedCount(), 0u);
    plugin_->DeInitGL();
    EXPECT_EQ(plugin_->renderer().targets().allocatedCount(), 0u);
    // The host picture and framebuffer are released too, so that expectNothingLeft accounts for
    // every GL object.
    output_.release();
    input_.release();
    expectNothingLeft("after GL de-initialisation");

    isf::IsfFile broken = isf::readIsf("broken.fs", "/*{\"ISFVSN\": \"2\"}*/\nvoid main() { gl_FragColor = nothing; }\n");
    isf::IsfPlugin refused(broken);
    const ffgl::FFGLViewportStruct viewport{0, 0, 16, 8};
    // InitGL must refuse the file that does not compile, and DeInitGL after that refusal must
    // leave no object behind.
    EXPECT_EQ(refused.InitGL(&viewport), ffgl::FF_FAIL);
    refused.DeInitGL();
    expectNothingLeft("after a file that does not compile");
}

}  // namespace
}  // namespace orvo
