// The input and field stabilisers, drawn on real targets and compared with their formulas on
// the CPU, and the "stab" stage's decisions: when it runs, warm-ups, sizes and failures.
#include "pipeline/field_passes.h"
#include "pipeline/history_factors.h"
#include "support/field_pass_bench.h"
#include "support/gl_test_context.h"
#include "support/scoped_faults.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvo;
using test::Picture;
using Rgba = std::array<float, 4>;

namespace {

// Reference for the input stabiliser on premultiplied colours: the weight is amin plus a
// smoothstep of the alpha change from 0.1 to 0.45, clamped to 0..1. The alpha moves from the
// previous value toward the current one by that weight once warm is true, and is copied while warm
// is false.
Rgba inputStabilised(const Rgba& c, const Rgba& p, float amin, bool warm) {
    // Worked for the first case: the alphas 0.3 and 0.25 differ by 0.05, below 0.1, so the
    // smoothstep gives 0 and k is amin, 0.28; the alpha becomes 0.3 - 0.05 * 0.28 = 0.286. A
    // change of 0.45 or more makes k reach 1.
    const float k = std::clamp(amin + test::smoothstepRef(0.1f, 0.45f, std::fabs(c[3] - p[3])), 0.0f, 1.0f);
    const float alpha = warm ? p[3] + (c[3] - p[3]) * k : c[3];
    Rgba out{0, 0, 0, alpha};
    for (int i = 0; i < 3; ++i) {
        // The straight colour comes from the current texel only when its alpha exceeds 0.02, so a
        // nearly vanished input cannot divide by a tiny alpha. Otherwise it comes from the
        // previous texel, or is black when that alpha is 0.001 or less; either way it is
        // premultiplied again by the blended alpha.
        const float straight = c[3] > 0.02f ? c[i] / c[3] : (p[3] > 0.001f ? p[i] / p[3] : 0.0f);
        out[i] = straight * alpha;
    }
    return out;
}

// Reference for the field stabiliser: each of the four channels is blended on its own by amin plus
// a smoothstep of its own change from 0.06 to 0.35. Nothing is unpremultiplied, so the alpha
// channel is treated like any colour channel.
Rgba fieldStabilised(const Rgba& c, const Rgba& p, float amin, bool warm) {
    Rgba out{};
    for (int i = 0; i < 4; ++i) {
        const float a = std::clamp(amin + test::smoothstepRef(0.06f, 0.35f, std::fabs(c[i] - p[i])), 0.0f, 1.0f);
        out[i] = warm ? p[i] + (c[i] - p[i]) * a : c[i];
    }
    return out;
}

// Builds the premultiplied form the stabilisers take as input and the cases state their colours
// in.
Rgba premultiplied(float r, float g, float b, float a) { return {r * a, g * a, b * a, a}; }

// Gathers the four channels of texel (x, y) from a read-back picture of width w.
Rgba at(const Picture& p, int w, int x, int y) {
    return {test::texel(p, w, x, y, 0), test::texel(p, w, x, y, 1), test::texel(p, w, x, y, 2), test::texel(p, w, x, y, 3)};
}

// Size of the uniform input pictures in these tests. Texels (1, 1) and (3, 3) lie inside it, and
// every texel holds the same value.
constexpr int kPictureW = 8, kPictureH = 8;

}  // namespace

TEST(InputStabiliser, BlendsAlphaByTheSizeOfTheChange) {
    test::FieldPassBench bench(16);
    ASSERT_TRUE(bench.ready());
    InputStabiliser stabiliser;
    ASSERT_TRUE(stabiliser.compile());
    bool reallocated = false;
    // A stabiliser that has never been sized reports that it allocated its pair on the first
    // ensure.
    ASSERT_TRUE(stabiliser.ensure({kPictureW, kPictureH}, &reallocated));
    EXPECT_TRUE(reallocated);

    const float amin = static_cast<float>(1.0 - edgeKeep(0.8f, kDefaultTimeStep));  // 0.28
    struct Case {
        const char* name;
        Rgba previous, current;
        int warmCounter;
        float expectedAlpha;
    } cases[] = {
        {"a small drop blends with weight 0.28 and takes the new colour", premultiplied(0.8f, 0.6f, 0.2f, 0.3f),
         premultiplied(0.2f, 0.4f, 0.9f, 0.25f), 0, 0.286f},
        {"a drop from 1 to 0 follows at once", premultiplied(0.8f, 0.6f, 0.2f, 1.0f), {0, 0, 0, 0}, 0, 0.0f},
        {"a step of 0.45 passes in one frame", premultiplied(0.5f, 0.5f, 0.5f, 0.1f),
         premultiplied(0.9f, 0.1f, 0.3f, 0.55f), 0, 0.55f},
        {"where the new alpha vanishes the old colour survives", premultiplied(0.8f, 0.6f, 0.2f, 0.1f),
         premultiplied(0.1f, 0.9f, 0.9f, 0.01f), 0, 0.0748f},
        {"during the warm-up the input is copied", premultiplied(0.8f, 0.6f, 0.2f, 0.3f),
         premultiplied(0.2f, 0.4f, 0.9f, 0.25f), 1, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous frame is uploaded into the pair and read back, because the pair stores 8
        // bits per channel. The expected value is then worked from the stored, rounded colour, so
        // the 1.5/255 tolerance only has to cover the rounding of the output.
        test::upload(stabiliser.pair().latest(), test::uniformPicture(kPictureW, kPictureH, c.previous));
        const Rgba stored = at(test::readBack(stabiliser.pair().latest()), kPictureW, 3, 3);  // as 8 bits hold it
        const GLuint input = test::makeTextureRGBA32F(kPictureW, kPictureH, test::uniformPicture(kPictureW, kPictureH, c.current));
        bench.ctx.input = input;
        // A counter below 1 means the warm-up is over and the stabiliser blends. A counter of 1
        // still copies the input.
        stabiliser.warm = c.warmCounter;
        stabiliser.draw(bench.ctx, amin);
        // Drawing points ctx.input at the pair's latest texture, so every later pass in the frame
        // reads the stabilised picture.
        EXPECT_EQ(bench.ctx.input, stabiliser.pair().latest().texture);
        const Rgba got = at(test::readBack(stabiliser.pair().latest()), kPictureW, 3, 3);
        // Checks the case's stated alpha against the exact formula with the unrounded previous
        // colour, independent of the GPU result.
        EXPECT_NEAR(inputStabilised(c.current, c.previous, amin, c.warmCounter < 1)[3], c.expectedAlpha, 1e-4);
        const Rgba want = inputStabilised(c.current, stored, amin, c.warmCounter < 1);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1.5f / 255.0f) << "channel " << i;
        glDeleteTextures(1, &input);
    }
    stabiliser.release();
    EXPECT_EQ(test::drainGLErrors(), "");
}

TEST(FieldStabiliser, SmoothsEachChannelTheSameWayPerSecondAtAnyFrameRate) {
    const Rgba previous{0.0f, 0.2f, 0.30f, 0.1f};
    const Rgba current{0.05f, 0.6f, 0.32f, 0.3f};  // flicker, a real step, flicker, a partial step
    struct Case {
        const char* name;
        float edgeSmooth;
        float dt;
        int frames;
        int warmCounter;
    } cases[] = {
        {"60 fps, one frame", 0.8f, kDefaultTimeStep, 1, 0},
        {"60 fps, two frames", 0.8f, kDefaultTimeStep, 2, 0},
        {"30 fps, one frame", 0.8f, 1.0f / 30.0f, 1, 0},
        {"Edge_Smooth 0.001 copies the mask", 0.001f, kDefaultTimeStep, 1, 0},
        {"the warm-up copies the mask", 0.8f, kDefaultTimeStep, 1, 2},
    };
    // One stabiliser is compiled and released in every case, so compiling again after release must
    // work.
    FieldStabiliser stabiliser;
    Rgba twoFramesAt60{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh bench per case makes each case start from the uploaded history rather than the
        // previous case's.
        test::FieldPassBench bench(16);
        ASSERT_TRUE(bench.ready());
        ASSERT_TRUE(stabiliser.compile());
        // The mask acts as the current frame and the field history's latest target as the previous
        // one.
        test::upload(bench.fields.mask, test::uniformPicture(kFieldWidth, 16, current));
        test::upload(bench.fields.field.latest(), test::uniformPicture(kFieldWidth, 16, previous));
        bench.fields.field.warm = c.warmCounter;
        bench.ctx.params.edgeSmooth = c.edgeSmooth;
        // The draw takes its frame time from the clock's previousDt, so this is what sets the
        // frame rate.
        bench.ctx.clock.previousDt = c.dt;
        const float amin = fieldAmin(c.edgeSmooth, edgeKeep(c.edgeSmooth, c.dt));
        Rgba want = previous;
        for (int f = 0; f < c.frames; ++f) {
            // The reference feeds its own result back in as the previous value, as the history
            // does on the GPU. The warm counter is read before each draw, as the draw sees it.
            want = fieldStabilised(current, want, amin, bench.fields.field.warm < 1);
            stabiliser.draw(bench.ctx, bench.fields);
        }
        const Rgba got = at(test::readBack(bench.fields.field.latest()), kFieldWidth, 100, 7);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-3) << "channel " << i;
        // Keeps the two-frame 60 fps result. The 30 fps case comes after it in the table, so
        // reordering the cases would compare against zeros.
        if (c.frames == 2) twoFramesAt60 = got;
        // Flicker (r, b) and a full step (g) end the same; the partial step (a) is blended by
        // the size of each frame's change, which differs between the two rates.
        if (c.dt > 0.03f) {
            // Only the 30 fps case compares, and only channels 0 to 2. With the test's colours, r
            // and b change by less than 0.06 and g by more than 0.35, so their weights do not
            // depend on the size of the change within the band.
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], twoFramesAt60[i], 1e-3) << "30 fps against 60, channel " << i;
        }
        stabiliser.release();
    }
    EXPECT_EQ(test::drainGLErrors(), "");
}

namespace {

// The "stab" stage on its own: a FieldPasses with every feature, and a host input picture.
struct StabRig {
    test::FieldPassBench bench{16};
    // FieldPasses sized for the 16-row bench, with the stabiliser and reveal stages reachable
    // through runStab.
    FieldPasses passes{FieldFeatures{true, true, true}};
    GLuint input = 0;
    // Input size defaults to the 8 x 8 pictures; a test may change it before calling setInput.
    int inputW = kPictureW, inputH = kPictureH;

    // Both program sets must compile before runStab can draw.
    bool ready() {
        return bench.ready() && passes.compileFieldPrograms() && passes.compileStabiliserAndPhysicsPrograms();
    }
    void setInput(const Rgba& v) {
        if (input) glDeleteTextures(1, &input);
        // The old input texture is deleted first, so only one input texture exists at a time.
        input = test::makeTextureRGBA32F(inputW, inputH, test::uniformPicture(inputW, inputH, v));
    }
    // One frame of the stage; returns the input the rest of the frame would read.
    GLuint frame(float scope, float edgeSmooth, bool revealActive = false) {
        FrameContext& ctx = bench.ctx;
        // runStab may replace ctx.input with the stabilised texture. Comparing the returned
        // texture with input therefore tells whether the stage ran.
        ctx.hostInput = ctx.input = input;
        ctx.inputHardwareWidth = inputW;
        ctx.inputHardwareHeight = inputH;
        ctx.params.scope = scope;
        ctx.params.edgeSmooth = edgeSmooth;
        ctx.revealActive = revealActive;
        passes.runStab(ctx);
        return ctx.input;
    }
    float alphaOf(GLuint texture) {
        InputStabiliser& s = passes.inputStabiliser();
        // Reads the alpha at texel (1, 1) at the stabiliser's size, so the texture passed must
        // have that size.
        return test::texel(test::readTextureFloat(texture, s.size().width, s.size().height), s.size().width, 1, 1, 3);
    }
    ~StabRig() {
        passes.release();
        if (input) glDeleteTextures(1, &input);
    }
};

}  // namespace

TEST(StabStage, DrawsNothingWithoutPersonScopeOrReveal) {
    StabRig rig;
    ASSERT_TRUE(rig.ready());
    rig.setInput(premultiplied(0.5f, 0.5f, 0.5f, 0.5f));
    // Scope 0 bypasses the stage even with full smoothing.
    EXPECT_EQ(rig.frame(0.0f, 1.0f), rig.input);      // "Full Frame", "No Motion"
    EXPECT_EQ(rig.frame(1.0f, 0.001f), rig.input);    // "Person" without smoothing
    // A bypassed stage allocates neither the stabiliser pair nor the reveal texture.
    EXPECT_FALSE(rig.passes.inputStabiliser().pair().allocated());
    EXPECT_EQ(rig.passes.revealTexture(), 0u);
    // An edgeSmooth of 0.002 is enough to run the stage, so the cut-off lies between 0.001 and
    // 0.002.
    EXPECT_NE(rig.frame(1.0f, 0.002f), rig.input);
    EXPECT_EQ(test::drainGLErrors(), "");
}

TEST(StabStage, WarmUpRestartsWhenSwitchedOnAgain) {
    StabRig rig;
    ASSERT_TRUE(rig.ready());
    const auto run = [&](float scope, float alpha) {
        rig.setInput(premultiplied(0.6f, 0.6f, 0.6f, alpha));
        // Every call gives a new input picture at edgeSmooth 0.8 and returns the alpha the stage
        // produced.
        return rig.alphaOf(rig.frame(scope, 0.8f));
    };
    EXPECT_NEAR(run(1.0f, 0.3f), 0.3f, 1.0f / 255);  // warm-up: copied
    EXPECT_NEAR(run(1.0f, 0.25f), 0.25f, 1.0f / 255);  // still warming up
    const float settled = run(1.0f, 0.3f);
    // The warm-up copies two frames, then blending starts: 0.25 + (0.3 - 0.25) * 0.28 = 0.264.
    EXPECT_NEAR(settled, 0.25f + 0.05f * 0.28f, 1.5f / 255);  // blended with weight 0.28
    run(0.0f, 0.3f);  // off for a frame
    // One frame at scope 0 is enough for the next frame to start the warm-up over.
    EXPECT_NEAR(run(1.0f, 0.25f), 0.25f, 1.0f / 255);  // on again: copied
    EXPECT_NEAR(run(1.0f, 0.3f), 0.3f, 1.0f / 255);
    // Blending again after the two copied frames: 0.3 - 0.05 * 0.28 = 0.286.
    EXPECT_NEAR(run(1.0f, 0.25f), 0.3f - 0.05f * 0.28f, 1.5f / 255);
    EXPECT_EQ(test::drainGLErrors(), "");
}

TEST(StabStage, PairFollowsTheWorkingSizeWhenScaledDown) {
    StabRig rig;
    ASSERT_TRUE(rig.ready());
    rig.inputW = 320, rig.inputH = 180;
    rig.setInput(premultiplied(0.6f, 0.5f, 0.4f, 1.0f));
    rig.bench.ctx.scale = 0.5f;  // "50%" on a 320 x 180 output
    // At scale 0.5, the working size of a 320 x 180 input is 160 x 90.
    rig.bench.ctx.working = workingSize(320, 180, 0.5f);
    const GLuint stabilised = rig.frame(1.0f, 0.8f, true);
    InputStabiliser& s = rig.passes.inputStabiliser();
    // The pair follows the working size, not the input's hardware size.
    EXPECT_EQ(s.size(), (Size{160, 90}));
    EXPECT_EQ(s.pair().latest().width, 160u);
    EXPECT_EQ(stabilised, s.pair().latest().texture);
    EXPECT_EQ(rig.passes.revealHistory().pair().latest().width, 160u);  // the reveal lives at the same size

    rig.bench.ctx.scale = 1.0f;  // back to full size: both pairs are rebuilt
    rig.bench.ctx.working = workingSize(320, 180, 1.0f);
    rig.frame(1.0f, 0.8f, true);
    EXPECT_EQ(s.size(), (Size{320, 180}));
    EXPECT_EQ(rig.passes.revealHistory().pair().latest().width, 320u);
    // Resizing resets the reveal history's counter with its pair, and the single frame drawn since
    // then leaves it at 1.
    EXPECT_EQ(rig.passes.revealHistory().warm, 1);  // reset with the pair, one frame drawn

    // GL resources released: sizes and flags start again, counters stay.
    rig.passes.release();
    EXPECT_EQ(s.size(), Size{});
    EXPECT_FALSE(s.pair().allocated());
    EXPECT_FALSE(s.wasOn);
    EXPECT_FALSE(rig.passes.revealHistory().wasOn);
    EXPECT_EQ(rig.passes.revealTexture(), 0u);
    EXPECT_EQ(rig.passes.revealHistory().warm, 1);
    // Release clears sizes and on-flags but keeps the warm counters, as set by the frames drawn
    // before.
    EXPECT_EQ(s.warm, 1);
    EXPECT_EQ(test::drainGLErrors(), "");
}

TEST(StabStage, AllocationFailureSkipsTheStabiliserForTheFrame) {
    StabRig rig;
    ASSERT_TRUE(rig.ready());
    rig.setInput(premultiplied(0.6f, 0.5f, 0.4f, 1.0f));
    {
        const test::ScopedAllocationFailure pairs([](unsigned w, unsigned h, GLenum format) {
            // Fails every 8-bit allocation at the picture size, which covers both the stabiliser
            // and the reveal pairs.
            return w == kPictureW && h == kPictureH && format == GL_RGBA8;
        });
        // When its pair cannot be made, the stage hands on the host input untouched.
        EXPECT_EQ(rig.frame(1.0f, 0.8f, true), rig.input);
        EXPECT_FALSE(rig.passes.inputStabiliser().pair().allocated());
        EXPECT_EQ(rig.passes.revealTexture(), 0u);
    }
    // Once the fault scope ends, the next frame tries the allocation again and succeeds.
    const GLuint retried = rig.frame(1.0f, 0.8f, true);
    EXPECT_EQ(retried, rig.passes.inputStabiliser().pair().latest().texture);
    EXPECT_NE(rig.passes.revealTexture(), 0u);

    // Only the reveal pair fails: the stabiliser still runs.
    rig.passes.release();
    // After release the test compiles the programs again before drawing.
    ASSERT_TRUE(rig.passes.compileFieldPrograms() && rig.passes.compileStabiliserAndPhysicsPrograms());
    int allocations = 0;
    {
        const test::ScopedAllocationFailure revealPair([&](unsigned, unsigned, GLenum format) {
            // Counts 8-bit allocations and lets the first two through. This relies on the
            // stabiliser pair being allocated before the reveal pair.
            return format == GL_RGBA8 && ++allocations > 2;  // the stabiliser pair's two succeed
        });
        const GLuint withoutReveal = rig.frame(1.0f, 0.8f, true);
        EXPECT_EQ(withoutReveal, rig.passes.inputStabiliser().pair().latest().texture);
        EXPECT_EQ(rig.passes.revealTexture(), 0u);
    }
    EXPECT_EQ(test::drainGLErrors(), "");
}
