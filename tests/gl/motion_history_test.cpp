// The motion pass and the reveal history on real targets, against their formulas on the CPU,
// and the reveal's warm-up and compile failure inside the "stab" stage.
#include "gl/program_cache.h"
#include "pipeline/field_passes.h"
#include "pipeline/history_factors.h"
#include "support/field_pass_bench.h"
#include "support/gl_test_context.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvo;
using test::Picture;
using Rgba = std::array<float, 4>;

namespace {

// Rows of the field drawn by the motion and reveal rigs.
constexpr int kFieldHeight = 16;

float motionRaw(float sens, float change) {
    const float thr = 0.14f + (0.012f - 0.14f) * sens;
    return test::smoothstepRef(thr, thr * 2.5f + 0.02f, std::fabs(change));
}

// draw() runs the motion pass and reads back the pair's latest target; setGreyInput swaps in a 16
// by 16 opaque grey input, deleting the previous one.
struct MotionRig {
    test::FieldPassBench bench{kFieldHeight};
    MotionPass motion;
    GLuint input = 0;

    bool ready() { return bench.ready() && motion.compile(); }
    void setGreyInput(float grey) {
        if (input) glDeleteTextures(1, &input);
        input = test::makeTextureRGBA32F(16, 16, test::uniformPicture(16, 16, {grey, grey, grey, 1.0f}));
        bench.ctx.input = input;
    }
    Picture draw() {
        motion.draw(bench.ctx, bench.fields);
        return test::readBack(bench.fields.motion.latest());
    }
    ~MotionRig() {
        motion.release();
        if (input) glDeleteTextures(1, &input);
    }
};

}  // namespace

TEST(MotionPass, RawMotionFollowsTheSensitivityThresholds) {
    struct Case {
        float sens, change;
        int warmCounter;
        float expected;  // documented value; negative: the formula's
    } cases[] = {
        {1.0f, 0.012f, 0, 0.0f},  // exactly the threshold
        {1.0f, 0.05f, 0, 1.0f},   // full response at sensitivity 1
        {1.0f, 0.031f, 0, -1},
        {0.0f, 0.14f, 0, 0.0f},
        {0.0f, 0.37f, 0, 1.0f},   // full response needs 0.37 at sensitivity 0
        {0.0f, 0.2f, 0, -1},
        {0.6f, 0.1f, 0, -1},
        {1.0f, 0.5f, 1, 0.0f},    // warm-up: no raw motion whatever the change
    };
    MotionRig rig;
    ASSERT_TRUE(rig.ready());
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "sens " << c.sens << " change " << c.change);
        // The stored luma in b is set to 0 below, so an input grey equal to the change gives a
        // luma difference of exactly that change.
        rig.setGreyInput(c.change);
        test::upload(rig.bench.fields.motion.latest(), test::uniformPicture(kFieldWidth, kFieldHeight, {0, 0, 0, 1}));
        // A counter of 1 suppresses raw motion; 0 lets it through.
        rig.bench.fields.motion.warm = c.warmCounter;
        rig.bench.ctx.params.motionSens = c.sens;
        const Picture out = rig.draw();
        const float want = c.expected >= 0 ? c.expected : motionRaw(c.sens, c.change);
        // Documented values are also checked against the CPU formula, except during warm-up, which
        // overrides it.
        if (c.expected >= 0 && c.warmCounter == 0) {
            EXPECT_NEAR(motionRaw(c.sens, c.change), c.expected, 1e-5);
        }
        EXPECT_NEAR(test::texel(out, kFieldWidth, 200, 9, 1), want, 2e-3);  // g: raw
        EXPECT_NEAR(test::texel(out, kFieldWidth, 200, 9, 0), want, 2e-3);  // r: history, nothing older
        EXPECT_NEAR(test::texel(out, kFieldWidth, 200, 9, 2), c.change, 1e-3);  // b: luma for next time
    }
    EXPECT_EQ(test::drainGLErrors(), "");
}

TEST(MotionPass, HistoryFadesByTheDecayAndSpreadsToNeighbours) {
    MotionRig rig;
    ASSERT_TRUE(rig.ready());
    const float grey = 0.4f;
    rig.setGreyInput(grey);
    // The input matches the stored luma and warm-up is off, so raw motion stays 0 and only the
    // decay acts.
    rig.bench.fields.motion.warm = 0;
    rig.bench.ctx.params.motionDecay = 0.92f;

    // A uniform history of 1 in a still picture: 0.92 per frame at 60 fps.
    test::upload(rig.bench.fields.motion.latest(), test::uniformPicture(kFieldWidth, kFieldHeight, {1, 0, grey, 1}));
    float history = 1.0f;
    // A uniform history is unchanged by spreading, so frame n holds 0.92^n: 0.0216 after 46 frames
    // and 0.0199 after 47, which the checks around 0.02 rely on.
    for (int frame = 1; frame <= 47; ++frame) {
        const Picture out = rig.draw();
        history = test::texel(out, kFieldWidth, 240, 8, 0);
        // Each frame is stored in half floats: up to 2^-11 relative per frame.
        EXPECT_NEAR(history, std::pow(0.92f, static_cast<float>(frame)), frame * 0.0005f * history) << frame;
        EXPECT_EQ(test::texel(out, kFieldWidth, 240, 8, 1), 0.0f) << "a still picture has no raw motion";
        if (frame == 46) {
            EXPECT_GT(history, 0.02f);
        }
    }
    EXPECT_LT(history, 0.02f);

    // An isolated spot is half replaced by its neighbours' mean, so it fades faster.
    test::upload(rig.bench.fields.motion.latest(), test::makePicture(kFieldWidth, kFieldHeight, [&](int x, int y) {
                     return Rgba{x == 240 && y == 8 ? 1.0f : 0.0f, 0, grey, 1};
                 }));
    const Picture out = rig.draw();
    EXPECT_NEAR(test::texel(out, kFieldWidth, 240, 8, 0), 0.5f * 0.92f, 1e-3);
    EXPECT_NEAR(test::texel(out, kFieldWidth, 241, 8, 0), 0.125f * 0.92f, 1e-3);
    EXPECT_NEAR(test::texel(out, kFieldWidth, 240, 7, 0), 0.125f * 0.92f, 1e-3);
    EXPECT_NEAR(test::texel(out, kFieldWidth, 241, 7, 0), 0.0f, 1e-3);
    EXPECT_EQ(test::drainGLErrors(), "");
}

namespace {

// Width and height of the reveal's 8-bit test pictures and of its history pair.
constexpr int kRevealSize = 16;

// Opaque black with white pixels where changed(x, y).
GLuint picture8(const std::function<bool(int, int)>& white) {
    // Four bytes per pixel, row-major, so pixel (x, y) starts at byte (y * 16 + x) * 4.
    std::vector<unsigned char> rgba(kRevealSize * kRevealSize * 4);
    for (int y = 0; y < kRevealSize; ++y)
        for (int x = 0; x < kRevealSize; ++x) {
            unsigned char* p = &rgba[(y * kRevealSize + x) * 4];
            p[0] = p[1] = p[2] = white(x, y) ? 255 : 0;
            p[3] = 255;
        }
    return test::makeTextureRGBA8(kRevealSize, kRevealSize, rgba);
}

// draw passes the threshold for 0.6, a decay of 0.92 and the warm value; a warm value of 0 keeps
// the raw change at 0.
struct RevealRig {
    test::FieldPassBench bench{kFieldHeight};
    RevealHistory reveal;
    bool ready() { return bench.ready() && reveal.ensureProgram() && reveal.ensurePair({kRevealSize, kRevealSize}); }
    Picture draw(GLuint current, GLuint previous, float warm) {
        reveal.draw(bench.quad, current, previous, {revealThreshold(0.6f), 0.92f, warm});
        return test::readBack(reveal.pair().latest());
    }
    ~RevealRig() { reveal.release(); }
};

// Green holds the raw change.
float rawAt(const Picture& p, int x, int y) { return test::texel(p, kRevealSize, x, y, 1); }

}  // namespace

TEST(RevealHistory, NeighbourhoodVoteIgnoresSinglePixelsAndGradesABlock) {
    RevealRig rig;
    ASSERT_TRUE(rig.ready());
    const GLuint still = picture8([](int, int) { return false; });
    const GLuint onePixel = picture8([](int x, int y) { return x == 7 && y == 7; });
    const GLuint block = picture8([](int x, int y) { return x >= 6 && x <= 8 && y >= 6 && y <= 8; });

    // A lone changed pixel counts only itself in its 3 by 3 neighbourhood, which is too few to
    // give any raw change.
    const Picture single = rig.draw(onePixel, still, 1.0f);
    for (int y = 0; y < kRevealSize; ++y)
        for (int x = 0; x < kRevealSize; ++x) EXPECT_EQ(rawAt(single, x, y), 0.0f) << x << "," << y;

    const Picture graded = rig.draw(block, still, 1.0f);
    const float tol = 1.0f / 255;
    EXPECT_NEAR(rawAt(graded, 7, 7), 1.0f, tol);    // n = 9
    EXPECT_NEAR(rawAt(graded, 7, 6), 1.0f, tol);    // middle of a side: n = 6
    EXPECT_NEAR(rawAt(graded, 8, 7), 1.0f, tol);
    // Block corners see 4 of 9 changed and give 0.648; pixels just outside a side see 3 and give
    // 0.104; diagonal outside pixels see 1 and give 0.
    for (auto [x, y] : {std::pair{6, 6}, {8, 6}, {6, 8}, {8, 8}}) EXPECT_NEAR(rawAt(graded, x, y), 0.648f, tol);
    for (auto [x, y] : {std::pair{7, 5}, {7, 9}, {5, 7}, {9, 7}}) EXPECT_NEAR(rawAt(graded, x, y), 0.104f, tol);
    for (auto [x, y] : {std::pair{5, 5}, {9, 9}, {7, 4}, {4, 7}, {10, 7}}) EXPECT_EQ(rawAt(graded, x, y), 0.0f);
    // The history starts at zero, so after one frame it equals the raw change.
    for (int y = 0; y < kRevealSize; ++y)
        for (int x = 0; x < kRevealSize; ++x) {
            EXPECT_NEAR(test::texel(graded, kRevealSize, x, y, 0), rawAt(graded, x, y), tol);  // history: raw
            EXPECT_EQ(test::texel(graded, kRevealSize, x, y, 3), 1.0f);
        }

    // Nothing changes: the trail fades by the decay and spreads two pixels each way.
    const Picture faded = rig.draw(still, still, 1.0f);
    // The reference reads the earlier history with coordinates clamped to the picture's edge.
    auto h = [&](int x, int y) {
        return test::texel(graded, kRevealSize, std::clamp(x, 0, kRevealSize - 1), std::clamp(y, 0, kRevealSize - 1), 0);
    };
    for (int y = 0; y < kRevealSize; ++y)
        for (int x = 0; x < kRevealSize; ++x) {
            // The spread takes half of the texel plus an eighth of each neighbour two pixels away,
            // unlike the motion pass's direct neighbours, then multiplies by the decay.
            const float hb = 0.5f * h(x, y) + 0.125f * (h(x + 2, y) + h(x - 2, y) + h(x, y + 2) + h(x, y - 2));
            EXPECT_NEAR(test::texel(faded, kRevealSize, x, y, 0), hb * 0.92f, 1.5f * tol) << x << "," << y;
            EXPECT_EQ(rawAt(faded, x, y), 0.0f);
        }

    // During a warm-up the block gives no raw change.
    const Picture warming = rig.draw(block, still, 0.0f);
    for (int y = 0; y < kRevealSize; ++y)
        for (int x = 0; x < kRevealSize; ++x) EXPECT_EQ(rawAt(warming, x, y), 0.0f);

    for (GLuint t : {still, onePixel, block}) glDeleteTextures(1, &t);
    EXPECT_EQ(test::drainGLErrors(), "");
}

namespace {

// The "stab" stage with only the reveal asking for it (Full Frame, no smoothing).
struct RevealStageRig {
    test::FieldPassBench bench{kFieldHeight};
    FieldPasses passes{FieldFeatures{true, true, true}};
    GLuint pictures[2] = {0, 0};

    // The two alternating inputs are an all-still picture and an 8 by 8 block spanning 4 to 11.
    bool ready() {
        if (!bench.ready() || !passes.compileFieldPrograms() || !passes.compileStabiliserAndPhysicsPrograms())
            return false;
        pictures[0] = picture8([](int, int) { return false; });
        pictures[1] = picture8([](int x, int y) { return x >= 4 && x < 12 && y >= 4 && y < 12; });
        return true;
    }
    // Feeds picture n mod 2 as both host and working input at 16 by 16, in full frame, with no
    // edge smoothing and the reveal requested, then returns the working input the stab stage
    // leaves behind.
    GLuint frame(int n) {
        FrameContext& ctx = bench.ctx;
        ctx.hostInput = ctx.input = pictures[n % 2];
        ctx.inputHardwareWidth = ctx.inputHardwareHeight = kRevealSize;
        ctx.params.scope = 0.0f;
        ctx.params.edgeSmooth = 0.0f;
        ctx.revealActive = true;
        passes.runStab(ctx);
        return ctx.input;
    }
    float maxRaw() {
        // -1 marks that no reveal texture exists, distinct from a texture whose raw change is all
        // 0.
        const GLuint t = passes.revealTexture();
        if (!t) return -1.0f;
        const Picture p = test::readTextureFloat(t, kRevealSize, kRevealSize);
        float m = 0;
        for (int y = 0; y < kRevealSize; ++y)
            for (int x = 0; x < kRevealSize; ++x) m = std::max(m, rawAt(p, x, y));
        return m;
    }
    ~RevealStageRig() {
        passes.release();
        for (GLuint t : pictures)
            if (t) glDeleteTextures(1, &t);
    }
};

}  // namespace

TEST(RevealHistory, FirstTwoFramesAfterActivationGiveNoRawChange) {
    RevealStageRig rig;
    ASSERT_TRUE(rig.ready());
    rig.frame(0);
    EXPECT_EQ(rig.maxRaw(), 0.0f);
    rig.frame(1);
    EXPECT_EQ(rig.maxRaw(), 0.0f);
    // The third frame is past the warm-up, and the block before it against this still picture
    // gives full raw change.
    rig.frame(0);
    EXPECT_EQ(rig.maxRaw(), 1.0f);
    EXPECT_EQ(test::drainGLErrors(), "");
}

TEST(RevealHistory, FailedCompileIsReportedOnceAndNotRetriedUntilRelease) {
    RevealStageRig rig;
    ASSERT_TRUE(rig.ready());
    // The reveal program fails to compile while the stabiliser still runs.
    ProgramCache::instance().failCompilesContaining("uniform sampler2D histTex;");
    ::testing::internal::CaptureStdout();
    for (int n = 0; n < 4; ++n) {
        const GLuint input = rig.frame(n);
        EXPECT_EQ(input, rig.passes.inputStabiliser().pair().latest().texture) << "the stabiliser still runs";
    }
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ProgramCache::instance().failCompilesContaining("");
    size_t reports = 0;
    // Counts reports by searching again one character past each match.
    for (size_t at = printed.find("Fragment Shader error"); at != std::string::npos;
         at = printed.find("Fragment Shader error", at + 1))
        ++reports;
    // A single report over four frames shows the failure is remembered rather than retried; the
    // pair stays unallocated and no texture is offered.
    EXPECT_EQ(reports, 1u);
    EXPECT_TRUE(rig.passes.revealHistory().failed());
    EXPECT_FALSE(rig.passes.revealHistory().pair().allocated());
    EXPECT_EQ(rig.passes.revealTexture(), 0u);

    // Still no retry, even with the compiler working again...
    rig.frame(0);
    EXPECT_EQ(rig.passes.revealTexture(), 0u);
    // ...until the GL resources are released and created again.
    rig.passes.release();
    EXPECT_FALSE(rig.passes.revealHistory().failed());
    ASSERT_TRUE(rig.passes.compileFieldPrograms() && rig.passes.compileStabiliserAndPhysicsPrograms());
    rig.frame(1);
    EXPECT_NE(rig.passes.revealTexture(), 0u);
    EXPECT_EQ(test::drainGLErrors(), "");
}
