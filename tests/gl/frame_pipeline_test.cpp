/*
 * Drives whole frames through the in-process host rig and checks how the pipeline manages its GL
 * resources and the host's state. Field targets are reused while the field height stays the same
 * and are made anew for another aspect; a frame without an input texture fails and draws nothing.
 * The "50%" render scale draws into a small target that pooled instances share by reference count
 * and stretches it over the viewport. Host GL state left around a frame must come back unchanged
 * and must not alter the picture. Failed field allocations fail the frame and are retried, and a
 * blit that fails to compile falls back to full size and is reported once.
 */
#include "framework/fx_base.h"
#include "gl/program_cache.h"
#include "gl/gl_state_check.h"
#include "gl/pass_program.h"
#include "gl/shared_target_pool.h"
#include "support/gl_test_context.h"
#include "support/gold_rig.h"
#include "support/host_rig.h"
#include "support/scoped_faults.h"
#include "support/test_pass.h"
#include "support/in_process_plugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>

using namespace orvo;

namespace {

// Transparent black with an opaque disc of radius sqrt(0.1), about 0.32 in uv, around the centre;
// red grows with x and green with y, so a flipped or shifted draw changes the colours. At 64 wide,
// x = 32 gives red 120 + 100 * 32 / 64 = 170 (integer division).
host::Image keyedPicture(int w, int h) {
    host::Image picture = test::solidImage(w, h, 0, 0, 0, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float dx = (x + 0.5f) / w - 0.5f, dy = (y + 0.5f) / h - 0.5f;
            // The test is in uv, so on a non-square picture the disc is an ellipse in pixels.
            if (dx * dx + dy * dy > 0.1f) continue;
            std::uint8_t* p = picture.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(120 + 100 * x / w);
            p[1] = static_cast<std::uint8_t>(90 + 120 * y / h);
            p[2] = 80, p[3] = 255;
        }
    return picture;
}

// The host rig with the keyed disc as input.
struct Rig : test::HostRig {
    bool create(int w, int h) { return HostRig::create(keyedPicture(w, h)); }
};

// Bilinear sample of an RGBA float picture (bottom row first) as GL samples a linear texture.
float bilinear(const std::vector<float>& p, int w, int h, float u, float v, int channel) {
    // Texel space with the half-texel offset, clamped like clamp-to-edge: at w = 32, output pixel
    // 0 of 64 gives u = 0.5 / 64 and x = 0.25 - 0.5 = -0.25, clamped to 0; pixel 1 gives x = 0.25,
    // a quarter of the way to texel 1.
    const float x = std::clamp(u * w - 0.5f, 0.0f, w - 1.0f), y = std::clamp(v * h - 0.5f, 0.0f, h - 1.0f);
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    // At the last column or row the second tap is the same texel, so the weight on it does not
    // matter.
    const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    const float fx = x - x0, fy = y - y0;
    auto at = [&](int xx, int yy) { return p[(static_cast<size_t>(yy) * w + xx) * 4 + channel]; };
    return (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) + (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
}

}  // namespace

TEST(FramePipeline, SameAspectKeepsFieldTargetsAndAnotherAspectReallocates) {
    Rig rig;
    ASSERT_TRUE(rig.create(64, 36));
    ASSERT_TRUE(rig.instance.resize(1920, 1080));
    ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS);
    const FieldTargets& fields = rig.fx()->pipeline().fieldTargets();
    // The field is 480 wide and its height follows the output's aspect: 480 * 1080 / 1920 = 270.
    EXPECT_EQ(fields.width(), 480);
    EXPECT_EQ(fields.height(), 270);
    const GLuint mask = fields.mask.texture, field0 = fields.field.targets[0].texture,
                 physics0 = fields.physics.body[0].texture, motion0 = fields.motion.targets[0].texture;
    ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS);
    // The physics history counter after two frames; the resize below must not reset it upward.
    const int warm = fields.physics.warm;

    // 480 * 720 / 1280 is again 270, so every field texture name must survive.
    ASSERT_TRUE(rig.instance.resize(1280, 720));  // same field height
    ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS);
    EXPECT_EQ(fields.mask.texture, mask);
    EXPECT_EQ(fields.field.targets[0].texture, field0);
    EXPECT_EQ(fields.physics.body[0].texture, physics0);
    EXPECT_EQ(fields.motion.targets[0].texture, motion0);
    EXPECT_LE(fields.physics.warm, warm);

    ASSERT_TRUE(rig.instance.resize(1080, 1920));  // another aspect: new targets, histories restart
    const double lastTimeBefore = rig.time;
    (void)lastTimeBefore;
    ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS);
    // 480 * 1920 / 1080 = 853.3, truncated to 853.
    EXPECT_EQ(fields.height(), 853);
    // The frame after the reallocation still steps the physics by a 60th of a second.
    EXPECT_FLOAT_EQ(rig.fx()->pipeline().timeStep(), 1.0f / 60.0f);
    EXPECT_EQ(test::drainGLErrors(), "");
}

TEST(FramePipeline, NoInputTextureFailsAndLeavesTheHostFramebufferAlone) {
    Rig rig;
    ASSERT_TRUE(rig.create(32, 18));
    // 0.25 * 255 = 63.75 and 0.75 * 255 = 191.25 round to the 64 and 191 checked below, so any
    // draw or clear into the host framebuffer would show.
    rig.output.clear(0.25f, 0.5f, 0.75f, 1.0f);
    ffgl::ProcessOpenGLStruct frame{};
    frame.numInputTextures = 0;
    frame.HostFBO = rig.output.framebuffer();
    EXPECT_EQ(rig.instance.process(frame), ffgl::FF_FAIL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const host::Image untouched = rig.output.read();
    EXPECT_EQ(untouched.pixel(5, 5)[0], 64);
    EXPECT_EQ(untouched.pixel(5, 5)[2], 191);
    // Width 0: the failed frame left no field targets behind.
    EXPECT_EQ(rig.fx()->pipeline().fieldTargets().width(), 0);  // nothing allocated either
}

TEST(FramePipeline, HalfRenderScaleDrawsSmallAndStretchesOverTheViewport) {
    Rig rig;
    ASSERT_TRUE(rig.create(64, 36));
    // 64 x 36 at "50%" gives the 32 x 18 target checked below.
    ASSERT_TRUE(rig.instance.setParameter(test::parameterIndex("Render_Scale"), 3.0f));  // "50%"
    ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS);
    const SharedTargetSlot& slot = rig.fx()->pipeline().renderScaleSlot();
    ASSERT_TRUE(slot.held());
    EXPECT_EQ(slot.record()->width, 32);
    EXPECT_EQ(slot.record()->height, 18);
    EXPECT_EQ(rig.fx()->pipeline().lastFrame().mainDestinationSize.width, 32);

    // Float read of the small target, bottom row first, the order bilinear() expects.
    const std::vector<float> small = test::readTextureFloat(slot.target()->texture, 32, 18);
    host::Image out = rig.output.read();  // top row first
    float worst = 0;
    int covered = 0;
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 64; ++x) {
            // The output is read top row first; 35 - y brings it to the small target's row order.
            const std::uint8_t* p = out.pixel(x, 35 - y);
            covered += p[3] > 0;
            for (int c = 0; c < 4; ++c) {
                // Each output pixel should equal the small target sampled at the same uv, which is
                // what stretching it over the whole viewport gives.
                const float expected = bilinear(small, 32, 18, (x + 0.5f) / 64, (y + 0.5f) / 36, c);
                worst = std::max(worst, std::fabs(p[c] / 255.0f - expected));
            }
        }
    // Allows a couple of 8-bit steps for the output's quantisation and the sampler's rounding.
    EXPECT_LT(worst, 2.5f / 255.0f);
    // The disc covers about pi * 0.1 = 31 % of the viewport, some 723 of 2304 pixels, above the
    // 576 asked; drawn into a 32 x 18 corner it would cover about 181.
    EXPECT_GT(covered, 64 * 36 / 4);  // the picture fills the viewport, not a corner of it

    ASSERT_TRUE(rig.instance.setParameter(test::parameterIndex("Render_Scale"), 1.0f));  // "Full"
    Rig full;
    ASSERT_TRUE(full.create(64, 36));
    ASSERT_TRUE(full.instance.setParameter(test::parameterIndex("Render_Scale"), 1.0f));
    ASSERT_EQ(full.frame(), ffgl::FF_SUCCESS);
    // At full scale no shared target is held at all.
    EXPECT_FALSE(full.fx()->pipeline().renderScaleSlot().held());
    EXPECT_EQ(test::drainGLErrors(), "");
}

TEST(FramePipeline, ScaledInstancesShareOneTargetPerContext) {
    Rig a, b;
    ASSERT_TRUE(a.create(64, 36));
    ASSERT_TRUE(b.create(64, 36));
    // Pool size before; the two scaled instances below should add one entry.
    const size_t pool = sharedTargetPoolSize();
    for (Rig* rig : {&a, &b}) {
        ASSERT_TRUE(rig->instance.setParameter(test::parameterIndex("Render_Scale"), 3.0f));
        ASSERT_EQ(rig->frame(), ffgl::FF_SUCCESS);
    }
    // Same size in one context: both slots point at one pooled record with two holders.
    EXPECT_EQ(a.fx()->pipeline().renderScaleSlot().record(), b.fx()->pipeline().renderScaleSlot().record());
    EXPECT_EQ(a.fx()->pipeline().renderScaleSlot().record()->referenceCount, 2);
    EXPECT_EQ(sharedTargetPoolSize(), pool + 1);
    const GLuint texture = b.fx()->pipeline().renderScaleSlot().target()->texture;
    EXPECT_TRUE(a.instance.deinstantiate());
    // The texture outlives the first instance because the second still holds it; it goes only when
    // the last holder is gone.
    EXPECT_TRUE(glIsTexture(texture));
    EXPECT_EQ(b.fx()->pipeline().renderScaleSlot().record()->referenceCount, 1);
    ASSERT_EQ(b.frame(), ffgl::FF_SUCCESS);
    EXPECT_TRUE(b.instance.deinstantiate());
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_EQ(sharedTargetPoolSize(), pool);
}

// Hosts that leave their own state around a frame, the well-behaved and the ones that break the
// default-state contract as real hosts do (blending or the scissor on, a program of theirs
// current, face culling with clockwise front faces, sRGB writes into an sRGB framebuffer, a
// colour mask, sampler objects on the first units, their textures on every unit up to 12, a
// clear colour of their own): the frame draws the same picture as for a default host, with and
// without the render scale and the debris, and the host gets its state back as it was.
TEST(FramePipeline, HostGLStateIsUntouchedByAFrameAndDoesNotChangeThePicture) {
    ASSERT_TRUE(test::ensureGLContext());
    const test::DemoClock clock;
    GLuint hostTexture = test::makeTextureRGBA8(2, 2, std::vector<unsigned char>(16, 255));
    PassProgram hostProgram;
    ASSERT_TRUE(hostProgram.compile(
        test::testPass("host", "#version 410 core\nin vec2 uv;\nout vec4 c;\nvoid main() { c = vec4(uv, 1.0, 1.0); }\n")));
    // Point sampling that repeats: every pass would sample differently through it.
    GLuint hostSampler = 0;
    glGenSamplers(1, &hostSampler);
    glSamplerParameteri(hostSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(hostSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(hostSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(hostSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    struct Case {
        const char* host;
        // leave() runs after the host framebuffer and viewport are bound, so the snapshot taken
        // after it includes them.
        std::function<void()> leave;  // after the host's framebuffer and viewport are set
        std::function<void()> tidy;
        // prepare() runs once per case, after the rig is made and before any parameter is set.
        std::function<void(Rig&)> prepare = [](Rig&) {};  // once, on the new instance's output
    };
    const Case cases[] = {
        {"default state", [] {}, [] {}},
        {"face culling with clockwise front faces",
         [] {
             glEnable(GL_CULL_FACE);
             glCullFace(GL_BACK);
             glFrontFace(GL_CW);
         },
         [] {
             glFrontFace(GL_CCW);
             glDisable(GL_CULL_FACE);
         }},
        {"sRGB writes into an sRGB framebuffer", [] { glEnable(GL_FRAMEBUFFER_SRGB); },
         [] { glDisable(GL_FRAMEBUFFER_SRGB); },
         [](Rig& rig) {
             glBindTexture(GL_TEXTURE_2D, rig.output.texture());
             // Re-specifies the output texture as sRGB8_ALPHA8 with no contents, so
             // GL_FRAMEBUFFER_SRGB really converts writes into it.
             glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, rig.output.width(), rig.output.height(), 0, GL_RGBA,
                          GL_UNSIGNED_BYTE, nullptr);
             glBindTexture(GL_TEXTURE_2D, 0);
         }},
        {"a colour mask without alpha", [] { glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE); },
         [] { glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE); }},
        {"sampler objects on units 0 and 1",
         [&] {
             glBindSampler(0, hostSampler);
             glBindSampler(1, hostSampler);
         },
         [] {
             glBindSampler(0, 0);
             glBindSampler(1, 0);
         }},
        {"its textures on units 0 to 12, unit 5 active",
         [&] {
             // Units 0 to 12 all hold the host's texture, and unit 5 is left active as a host
             // might leave it.
             for (GLenum unit = 0; unit <= 12; ++unit) {
                 glActiveTexture(GL_TEXTURE0 + unit);
                 glBindTexture(GL_TEXTURE_2D, hostTexture);
             }
             glActiveTexture(GL_TEXTURE5);
         },
         [] {
             for (GLenum unit = 0; unit <= 12; ++unit) {
                 glActiveTexture(GL_TEXTURE0 + unit);
                 glBindTexture(GL_TEXTURE_2D, 0);
             }
             glActiveTexture(GL_TEXTURE0);
         }},
        {"a clear colour of its own", [] { glClearColor(0.1f, 0.2f, 0.3f, 0.4f); },
         [] { glClearColor(0.0f, 0.0f, 0.0f, 0.0f); }},
        {"its texture on unit 13",
         [&] {
             glActiveTexture(GL_TEXTURE13);
             glBindTexture(GL_TEXTURE_2D, hostTexture);
             glActiveTexture(GL_TEXTURE0);
         },
         [] {
             glActiveTexture(GL_TEXTURE13);
             glBindTexture(GL_TEXTURE_2D, 0);
             glActiveTexture(GL_TEXTURE0);
         }},
        {"blending on",
         [] {
             glEnable(GL_BLEND);
             // Additive blending; tidy restores the default ONE, ZERO before disabling it.
             glBlendFunc(GL_ONE, GL_ONE);
         },
         [] {
             glBlendFunc(GL_ONE, GL_ZERO);
             glDisable(GL_BLEND);
         }},
        {"the scissor on",
         [] {
             glEnable(GL_SCISSOR_TEST);
             // Only a 4 x 4 corner would be drawn if the frame kept the host's scissor.
             glScissor(0, 0, 4, 4);
         },
         [] { glDisable(GL_SCISSOR_TEST); }},
        {"its program current", [&] { glUseProgram(hostProgram.id()); }, [] { glUseProgram(0); }},
    };
    struct Look {
        const char* name;
        float renderScale, material;
    };
    // "Auto" at a small size (full), "50%", and the debris (Material "Auto") at full size.
    for (const Look& look : {Look{"full size", 0.0f, 0.0f}, Look{"half scale", 3.0f, 0.0f}, Look{"debris", 0.0f, 1.0f}}) {
        // The first case, the default host, fills this; every later case must match it byte for
        // byte, frame by frame.
        std::vector<host::Image> reference;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string("a host with ") + c.host + ", " + look.name);
            Rig rig;
            // Wide and thin: the field keeps few rows and the frames are cheap.
            ASSERT_TRUE(rig.create(128, 12));
            c.prepare(rig);
            ASSERT_TRUE(rig.instance.setParameter(test::parameterIndex("Render_Scale"), look.renderScale));
            ASSERT_TRUE(rig.instance.setParameter(test::parameterIndex("Motion_Mode"), 1.0f));
            ASSERT_TRUE(rig.instance.setParameter(test::parameterIndex("Material"), look.material));
            ASSERT_TRUE(rig.instance.setParameter(test::parameterIndex("Debris"), 1.0f));
            std::vector<host::Image> pictures;
            for (int i = 0; i < 2; ++i) {
                glBindFramebuffer(GL_FRAMEBUFFER, rig.output.framebuffer());
                // An offset viewport inside the output, as a host might leave it; the frame must
                // restore it too.
                glViewport(3, 2, 100, 8);
                c.leave();
                const GLStateSnapshot before = GLStateSnapshot::capture();
                ffgl::FFGLTextureStruct record = rig.input.record();
                ffgl::FFGLTextureStruct* list[] = {&record};
                ffgl::ProcessOpenGLStruct frame{1, list, rig.output.framebuffer()};
                // Two frames a 60th of a second apart, the same times in every case, so the
                // pictures can match exactly.
                rig.instance.setTime(2.0 + i / 60.0);
                ASSERT_EQ(rig.instance.process(frame), ffgl::FF_SUCCESS);
                // Any GL state the frame changed and did not put back shows up as a non-empty
                // difference.
                EXPECT_EQ(GLStateSnapshot::capture().differenceFrom(before), "") << "frame " << i;
                // Back to default state before the read and before the next case's rig is made.
                c.tidy();
                pictures.push_back(rig.output.read());
            }
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            EXPECT_EQ(test::drainGLErrors(), "");
            if (reference.empty())
                reference = pictures;
            else
                for (size_t i = 0; i < pictures.size(); ++i)
                    EXPECT_TRUE(pictures[i].rgba == reference[i].rgba) << "frame " << i << " drawn differently";
        }
    }
    glDeleteTextures(1, &hostTexture);
    glDeleteSamplers(1, &hostSampler);
    hostProgram.release();
}

TEST(FramePipeline, FieldAllocationFailureFailsTheFrameAndIsRetried) {
    Rig rig;
    ASSERT_TRUE(rig.create(32, 18));
    {
        // Fails only 480-wide RGBA16F allocations, which here are the field targets.
        const test::ScopedAllocationFailure fieldTargets(
            [](unsigned w, unsigned, GLenum format) { return w == 480 && format == GL_RGBA16F; });
        EXPECT_EQ(rig.frame(), ffgl::FF_FAIL);
        // Nothing half-allocated is kept: width 0 again.
        EXPECT_EQ(rig.fx()->pipeline().fieldTargets().width(), 0);
    }
    // Out of the scope allocations succeed, and the next frame retries and gets its targets.
    EXPECT_EQ(rig.frame(), ffgl::FF_SUCCESS);
    EXPECT_EQ(rig.fx()->pipeline().fieldTargets().width(), 480);
}

TEST(FramePipeline, FailingBlitProgramFallsBackToFullSize) {
    Rig rig;
    ASSERT_TRUE(rig.create(64, 36));
    ASSERT_TRUE(rig.instance.setParameter(test::parameterIndex("Render_Scale"), 3.0f));
    ffgl::FFResult first, second;
    std::string output;
    {
        // Fails the compile of any shader holding this line, the render scale's blit.
        const test::ScopedCompileFailure blit("fragColor = texture(src, uv);");
        ::testing::internal::CaptureStdout();
        first = rig.frame();
        second = rig.frame();
        output = ::testing::internal::GetCapturedStdout();
    }
    // Both frames still succeed; they draw at full size straight into the host framebuffer
    // instead.
    EXPECT_EQ(first, ffgl::FF_SUCCESS);
    EXPECT_EQ(second, ffgl::FF_SUCCESS);
    EXPECT_FALSE(rig.fx()->pipeline().renderScaleSlot().held());
    EXPECT_EQ(rig.fx()->pipeline().lastFrame().mainDestinationSize.width, 0);  // drawn straight to the host
    // Reported once: the failure is remembered, not retried every frame.
    size_t reports = 0;
    // Counts every report on stdout, stepping one past each match.
    for (size_t at = output.find("Fragment Shader error"); at != std::string::npos;
         at = output.find("Fragment Shader error", at + 1))
        ++reports;
    EXPECT_EQ(reports, 1u);
    const host::Image out = rig.output.read();
    // The centre pixel lies inside the disc, so full alpha there shows the frame really drew.
    EXPECT_EQ(out.pixel(32, 18)[3], 255);
}
