// Debris set-up and lifecycle: the ten piece textures, the shared source target, resizes,
// compile failures, GL de-initialisation, and the frame's decision through plugMain.
#include "debris/debris_render.h"
#include "gl/gl_state_check.h"
#include "debris_plugin_rig.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvo;
using namespace orvo::test;

namespace {

// Returns true for an empty vector as well, since std::all_of over no elements is true; the tests
// use it to check that freshly set-up textures are fully zeroed.
bool allZero(const std::vector<float>& v) {
    return std::all_of(v.begin(), v.end(), [](float x) { return x == 0.0f; });
}

// Writes one live, falling piece into texel i of the current state.
void writeLife(const DebrisTargets& t, int i, float x, float y) {
    // One RGBA float texel per state stage: the first stage carries x and y (the resize test reads
    // y back at component 1), and the second stage starts with 1.0 (read back at component 0).
    const float s0[4] = {x, y, 0.0f, 0.0f}, s1[4] = {1.0f, 4.9f, 0.0f, 0.0f}, s2[4] = {0.02f, 0.0f, 0.0f, 1.0f};
    const float* texels[3] = {s0, s1, s2};
    for (int stage = 0; stage < 3; ++stage) {
        // Writes only into the half selected by t.index, so the piece lands in whichever half of
        // each pair is current at the time of the call.
        glBindTexture(GL_TEXTURE_2D, t.state[stage][t.index].texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, i, 0, 1, 1, GL_RGBA, GL_FLOAT, texels[stage]);
    }
    // Unbinds afterwards so the test leaves no texture bound on the active unit for the code under
    // test.
    glBindTexture(GL_TEXTURE_2D, 0);
}

// The state row is read as kDebrisPieces RGBA floats, so component c of piece i sits at index i *
// 4 + c; for example, piece 17's y is at 69.
std::vector<float> stateOf(const DebrisTargets& t, int stage) {
    return readTextureFloat(t.state[stage][t.index].texture, kDebrisPieces, 1);
}

}  // namespace

TEST(DebrisSetUp, MakesTenTexturesWithEveryPieceDeadAndTheSourceTarget) {
    DebrisRig rig;
    ASSERT_TRUE(rig.create(keyedDisc(96, 54, 0.5f, 0.5f, 0.3f)));
    Debris& debris = rig.debris();
    EXPECT_EQ(debris.sourceTarget(), nullptr);
    ASSERT_TRUE(debris.setUp(96, 54));
    EXPECT_TRUE(debris.programsReady());
    const DebrisTargets& t = debris.targets();
    ASSERT_TRUE(t.allocated());
    // Each stage has two textures, indexed by half, and t.index chooses between them; both halves
    // and the atlas pair must start zeroed.
    for (int half = 0; half < 2; ++half) {
        for (int stage = 0; stage < kStateTextures; ++stage) {
            const RenderTarget& s = t.state[stage][half];
            EXPECT_EQ(s.width, 96u);
            EXPECT_EQ(s.height, 1u);
            EXPECT_EQ(s.internalFormat, static_cast<GLenum>(GL_RGBA32F));
            EXPECT_TRUE(allZero(readTextureFloat(s.texture, 96, 1)));
        }
        // The atlas keeps its own fixed 384 by 256 size rather than the 96 by 54 frame size.
        EXPECT_EQ(t.atlas[half].width, 384u);
        EXPECT_EQ(t.atlas[half].height, 256u);
        EXPECT_EQ(t.atlas[half].internalFormat, static_cast<GLenum>(GL_RGBA8));
        EXPECT_TRUE(allZero(readTextureFloat(t.atlas[half].texture, 384, 256)));
    }
    // The source target does not exist before setUp (checked above) and takes the frame's width.
    ASSERT_NE(debris.sourceTarget(), nullptr);
    EXPECT_EQ(debris.sourceTarget()->width, 96u);
    EXPECT_EQ(debris.recordedSize(), (Size{96, 54}));
    // A zero width or a negative height is refused.
    EXPECT_FALSE(debris.setUp(0, 54));
    EXPECT_FALSE(debris.setUp(96, -1));
    // Checks that every GL call so far, including the refused setUps, left no pending GL error.
    EXPECT_EQ(drainGLErrors(), "");
}

TEST(DebrisSetUp, AResizeKeepsThePieces) {
    DebrisRig rig;
    ASSERT_TRUE(rig.create(keyedDisc(96, 54, 0.5f, 0.5f, 0.3f)));
    Debris& debris = rig.debris();
    ASSERT_TRUE(debris.setUp(96, 54));
    const DebrisTargets& t = debris.targets();
    // The texture names are kept so the test can show that a resize reuses the same textures
    // instead of recreating them.
    const GLuint state0 = t.state[0][0].texture, atlas1 = t.atlas[1].texture;
    writeLife(t, 17, 0.25f, 0.75f);
    ASSERT_TRUE(debris.setUp(120, 68));
    EXPECT_EQ(debris.recordedSize(), (Size{120, 68}));
    EXPECT_EQ(debris.sourceTarget()->width, 120u);
    EXPECT_EQ(debris.sourceTarget()->height, 68u);
    EXPECT_EQ(t.state[0][0].texture, state0);
    EXPECT_EQ(t.atlas[1].texture, atlas1);
    // Piece 17's y (component 1 of stage 0) and stage 1's first value survive the resize, so the
    // piece written before it is still there.
    EXPECT_EQ(stateOf(t, 0)[17 * 4 + 1], 0.75f);
    EXPECT_EQ(stateOf(t, 1)[17 * 4], 1.0f);
}

TEST(DebrisSetUp, ACompileFailureDisablesTheDebrisUntilGLDeinitialisation) {
    DebrisRig rig;
    ASSERT_TRUE(rig.create(keyedDisc(96, 54, 0.5f, 0.5f, 0.3f)));
    Debris& debris = rig.debris();
    // Only the pass with this name is made to fail; every other debris program still compiles.
    orvo::testing::setDebrisCompileFailure([](const std::string& pass) { return pass == "debris-render-floor-band"; });
    EXPECT_FALSE(debris.setUp(96, 54));
    EXPECT_TRUE(debris.unavailable());
    EXPECT_FALSE(debris.programsReady());  // the ones that compiled are released too
    EXPECT_EQ(debris.sourceTarget(), nullptr);
    // Clearing the hook does not restore the debris: the unavailable flag stays set, so the next
    // setUp still fails without compiling again.
    orvo::testing::setDebrisCompileFailure({});
    EXPECT_FALSE(debris.setUp(96, 54));  // not retried

    // The frame takes the ordinary path.
    ASSERT_TRUE(rig.set("Debris", 0.8f));
    ASSERT_TRUE(rig.set("Material", kSolidOption));
    ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS);
    // The clock does not advance and the pipeline records no debris destination size, which shows
    // the frame skipped the debris.
    EXPECT_EQ(debris.clock().counter, 0u);
    EXPECT_EQ(rig.fx()->pipeline().lastFrame().mainDestinationSize, Size{});

    // release clears the unavailable flag, so the following setUp compiles the programs again and
    // succeeds.
    debris.release();
    EXPECT_FALSE(debris.unavailable());
    EXPECT_TRUE(debris.setUp(96, 54));
}

TEST(DebrisSetUp, ReleaseForgetsPiecesButKeepsIndexClockAndCounter) {
    DebrisRig rig;
    ASSERT_TRUE(rig.create(keyedDisc(96, 54, 0.5f, 0.5f, 0.3f)));
    ASSERT_TRUE(rig.set("Debris", 0.8f));
    ASSERT_TRUE(rig.set("Material", kSolidOption));
    // Solid at 0.8 makes every frame active, so three frames leave the counter at 3.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS);
    Debris& debris = rig.debris();
    EXPECT_EQ(debris.clock().counter, 3u);
    EXPECT_EQ(debris.targets().index, 1);
    // Kept so the test can check that release leaves the clock's time untouched.
    const float ptime = debris.clock().ptime;
    EXPECT_GT(ptime, 0.0f);
    // A live piece is written so that the zeroed state after the next setUp is visible.
    writeLife(debris.targets(), 5, 0.5f, 0.5f);

    debris.release();
    EXPECT_FALSE(debris.targets().allocated());
    EXPECT_EQ(debris.recordedSize(), Size{});
    EXPECT_FALSE(debris.programsReady());
    EXPECT_EQ(debris.sourceTarget(), nullptr);
    EXPECT_EQ(debris.clock().counter, 3u);
    EXPECT_EQ(debris.clock().ptime, ptime);
    EXPECT_EQ(debris.targets().index, 1);

    ASSERT_TRUE(debris.setUp(96, 54));
    // index is still 1 after release, so stateOf reads the same half that writeLife wrote piece 5
    // into, and it must now be zero.
    for (int stage = 0; stage < kStateTextures; ++stage) EXPECT_TRUE(allZero(stateOf(debris.targets(), stage)));
}

// One frame setting: the Material option, the Debris amount and the Collide value, whether the
// debris should run, and the row and mCollide the active frame should upload.
struct ActivityCase {
    const char* what;
    float material;
    float amount;
    float collide;
    bool active;
    int row;
    float mCollide;
};

TEST(DebrisFrame, MaterialAndAmountDecideTheFrame) {
    DebrisRig rig;
    ASSERT_TRUE(rig.create(keyedDisc(64, 36, 0.5f, 0.5f, 0.3f)));
    const Debris& debris = rig.debris();
    // The inactive cases first: they must not allocate anything.
    const ActivityCase cases[] = {
        {"None whatever Debris says", kNone, 1.0f, 1.0f, false, 0, 0.0f},
        {"Debris 0.001 gives none", kSolidOption, 0.001f, 1.0f, false, 0, 0.0f},
        {"Auto on Gold is Viscous", kAuto, 0.35f, 1.0f, true, 4, 1.0f},
        {"Light never collides", kLightOption, 0.5f, 1.0f, true, 6, 0.0f},
        {"Collide 0", kSolidOption, 0.5f, 0.0f, true, 1, 0.0f},
        {"Sparks", kSparksOption, 0.5f, 0.6f, true, 7, 0.6f},
    };
    for (const ActivityCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint32_t counter = debris.clock().counter;
        // Captured before the frames because targets, once allocated, stay allocated; with the
        // inactive cases listed first, those cases must find nothing allocated.
        const bool allocated = debris.targets().allocated();
        ASSERT_TRUE(rig.set("Material", c.material));
        ASSERT_TRUE(rig.set("Debris", c.amount));
        ASSERT_TRUE(rig.set("Collide", c.collide));
        ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS);
        // Two frames per case, so an active case advances the counter by exactly 2 and an inactive
        // one by 0.
        ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS);
        EXPECT_EQ(debris.clock().counter - counter, c.active ? 2u : 0u);
        EXPECT_EQ(debris.targets().allocated(), c.active || allocated);
        if (!c.active) continue;
        EXPECT_EQ(debris.lastUniforms().row, c.row);
        // mCollide is not always the Collide value: Light gives 0 at Collide 1, Solid gives 0 at
        // Collide 0, and Sparks passes on 0.6.
        EXPECT_FLOAT_EQ(debris.lastUniforms().mCollide, c.mCollide);
        // The aspect is the frame's width over its height, here 64 / 36, about 1.778.
        EXPECT_FLOAT_EQ(debris.lastUniforms().aspect, 64.0f / 36.0f);
        EXPECT_EQ(rig.fx()->pipeline().lastFrame().mainDestinationSize, (Size{64, 36}));
    }
}

TEST(DebrisFrame, ActiveDebrisAt75PercentDrawsTheSourceSmallAndSkipsTheBlit) {
    DebrisRig rig;
    ASSERT_TRUE(rig.create(keyedDisc(96, 54, 0.5f, 0.5f, 0.3f)));
    ASSERT_TRUE(rig.set("Material", kSolidOption));
    ASSERT_TRUE(rig.set("Debris", 0.5f));
    // At 75% of 96 by 54 the source is 72 by 40.5, which the code rounds to 41 rows.
    ASSERT_TRUE(rig.set("Render_Scale", 2.0f));  // "75%"
    ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS);
    EXPECT_EQ(rig.debris().sourceTarget()->width, 72u);
    EXPECT_EQ(rig.debris().sourceTarget()->height, 41u);
    // The render-scale slot is not held, because the debris path draws the source at reduced size
    // itself instead of going through the scaling blit.
    EXPECT_FALSE(rig.fx()->pipeline().renderScaleSlot().held());
    EXPECT_EQ(rig.fx()->pipeline().lastFrame().mainDestinationSize, (Size{72, 41}));
}

TEST(DebrisFrame, WithoutLivePiecesTheOutputIsTheEffectPictureAndEveryPixelIsWritten) {
    // Both rigs get identical times, so any output difference comes from the debris path alone.
    DemoClock clock;  // both instances see the same times
    const host::Image picture = keyedDisc(96, 54, 0.5f, 0.5f, 0.3f);
    DebrisRig plain, withDebris;
    ASSERT_TRUE(plain.create(picture));
    ASSERT_TRUE(withDebris.create(picture));
    ASSERT_TRUE(withDebris.set("Material", kSolidOption));  // a still performer sheds no solid pieces
    ASSERT_TRUE(withDebris.set("Debris", 1.0f));
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(plain.frame(), ffgl::FF_SUCCESS);
        // Clearing to magenta before each frame makes any pixel the debris frame fails to write
        // stand out against the plain output.
        withDebris.output.clear(1.0f, 0.0f, 1.0f, 1.0f);
        ASSERT_EQ(withDebris.frame(), ffgl::FF_SUCCESS);
    }
    EXPECT_EQ(withDebris.debris().clock().counter, 4u);
    const host::Image a = plain.output.read(), b = withDebris.output.read();
    int worst = 0;
    // The largest per-channel byte difference between the two outputs; a tolerance of 1 allows for
    // rounding.
    for (size_t i = 0; i < a.rgba.size(); ++i) worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    EXPECT_LE(worst, 1);
    EXPECT_EQ(drainGLErrors(), "");
}

TEST(DebrisFrame, TurningTheDebrisOffLeavesThePiecesWhereTheyAre) {
    DebrisRig rig;
    ASSERT_TRUE(rig.create(keyedDisc(96, 54, 0.5f, 0.5f, 0.2f)));
    ASSERT_TRUE(rig.set("Material", kSolidOption));
    ASSERT_TRUE(rig.set("Debris", 0.5f));
    ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS);
    Debris& debris = rig.debris();
    writeLife(debris.targets(), 40, 0.1f, 0.9f);
    const std::vector<float> before = stateOf(debris.targets(), 0);

    // An amount of 0 and an amount of 0.001 both count as off, and so does Material None with
    // Debris at 0.5 below; none of these frames may touch the pieces.
    for (float amount : {0.0f, 0.001f}) {
        ASSERT_TRUE(rig.set("Debris", amount));
        ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS);
    }
    ASSERT_TRUE(rig.set("Debris", 0.5f));
    ASSERT_TRUE(rig.set("Material", kNone));
    ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS);
    // Only the first active frame was counted, and the state row is bit-for-bit unchanged.
    EXPECT_EQ(debris.clock().counter, 1u);
    EXPECT_EQ(stateOf(debris.targets(), 0), before);

    ASSERT_TRUE(rig.set("Material", kSolidOption));
    ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS);
    EXPECT_EQ(debris.clock().counter, 2u);
    const std::vector<float> after = stateOf(debris.targets(), 0);
    // The piece written at x 0.1, y 0.9 continues from the saved state: its y drops on the next
    // active frame while its x stays at 0.1.
    EXPECT_LT(after[40 * 4 + 1], 0.9f);  // it falls on from where it stopped
    EXPECT_EQ(after[40 * 4], 0.1f);
}

TEST(DebrisFrame, WritesExactlyTheHostViewportAndLeavesTheHostGLStateAlone) {
    DebrisRig rig;
    ASSERT_TRUE(rig.create(keyedDisc(64, 36, 0.5f, 0.5f, 0.3f)));
    ASSERT_TRUE(rig.set("Material", kSparksOption));
    ASSERT_TRUE(rig.set("Debris", 0.8f));
    for (int i = 0; i < 2; ++i) {
        rig.output.clear(1.0f, 0.0f, 1.0f, 1.0f);
        // The host viewport covers only a 50 by 30 region at (3, 2) inside the 64 by 36 output,
        // and the frame must respect it.
        glViewport(3, 2, 50, 30);
        const GLStateSnapshot before = GLStateSnapshot::capture();
        ffgl::FFGLTextureStruct record = rig.input.record();
        ffgl::FFGLTextureStruct* list[] = {&record};
        ffgl::ProcessOpenGLStruct frame{1, list, rig.output.framebuffer()};
        rig.instance.setTime(i / 60.0);
        ASSERT_EQ(rig.instance.process(frame), ffgl::FF_SUCCESS);
        // The frame must restore every piece of GL state the snapshot captures, including this
        // viewport.
        EXPECT_EQ(GLStateSnapshot::capture().differenceFrom(before), "");
    }
    EXPECT_EQ(rig.debris().clock().counter, 2u);
    // The source target follows the viewport's width, 50, rather than the output's width, 64.
    EXPECT_EQ(rig.debris().sourceTarget()->width, 50u);
    const host::Image out = rig.output.read();  // top row first
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 64; ++x) {
            // read returns the top row first, while GL counts rows from the bottom, so row y is GL
            // row 35 - y.
            const int glY = 35 - y;
            const bool inside = x >= 3 && x < 53 && glY >= 2 && glY < 32;
            const std::uint8_t* p = out.pixel(x, y);
            const bool magenta = p[0] == 255 && p[1] == 0 && p[2] == 255 && p[3] == 255;
            // Pixels inside the viewport must be overwritten, and every pixel outside it must
            // still hold the magenta clear colour.
            ASSERT_EQ(magenta, !inside) << x << "," << glY;
        }
}
