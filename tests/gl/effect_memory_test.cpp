/*
 * Tests the pipeline's effect memory services: the echo history ring, the pre-pass and the
 * iterated state passes. A test-only MemoryEffect builds one shader variant per Show value, takes
 * its time from a clock the test sets, and snapshots the main pass's texture units and uniforms
 * into a MainPassView just before the main draw. Rig drives one instance on the test GL context,
 * feeding a solid picture whose red channel encodes the frame. Each test then compares the host
 * output's centre pixel, the memory's own targets and the captured GL state. The last test checks
 * that the plugin's Gold effect allocates and binds none of it.
 */
#include "framework/fx_base.h"
#include "host/plugin_host.h"
#include "pipeline/effect_memory.h"
#include "plugin/velk_gold.h"
#include "support/gl_test_context.h"
#include "support/in_process_plugin.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

using namespace orvo;

namespace {

// At the echo scale of 0.5 this viewport gives a 32 x 18 ring, and at state scale 0.5 a 32 x 18
// state pair.
constexpr int kWidth = 64, kHeight = 36;

// What the test effect shows in its main pass: the echo samplers, the latest state, the pre-pass.
enum class Show { Echo = 0, State = 1, Pre = 2 };

// Every variant is compiled from this one source. fxPre records the size it was told to draw
// for and its own texel; fxState counts the passes since the last clear (r), the iterations of
// this frame in order as decimal digits (g), the time step (b) and the width it was told plus
// the pre-pass's height when it has one (a).
// It reads no inertia, so the framework leaves its coordinate alone.
std::string memoryEffectSource(Show show) {
    // The SHOW define is prepended so one source yields all three variants. fxState's g builds
    // digits across iterations: iteration 0 writes 1, iteration 1 writes 1 * 10 + 2 = 12, and
    // iteration 2 writes 12 * 10 + 3 = 123, which the state test expects. Its a channel adds
    // preTex.y to the width; the state test without a pre-pass expects the width alone.
    return "#define SHOW " + std::to_string(static_cast<int>(show)) + R"(
vec4 fxPre(vec2 uv)
{
    return vec4(resolution, 1.0 / preTexel);
}

vec4 fxState(vec2 uv)
{
    vec4 previous = texture(stateTex, uv);
    float order = stateIter == 0 ? 1.0 : previous.g * 10.0 + float(stateIter + 1);
    return vec4(previous.r + 1.0, order, stateDt * 3000.0, resolution.x + texture(preTex, uv).y);
}

void main()
{
    vec2 uv = i_uv / maxUV;
#if SHOW == 0
    fragColor = vec4(texture(echoTex0, uv).r, texture(echoTex1, uv).r, texture(echoTex2, uv).r,
                     texture(echoTex3, uv).r);
#elif SHOW == 1
    fragColor = texture(stateTex, uv) / 255.0;
#else
    fragColor = texture(preTex, uv) / 255.0;
#endif
    // Never true: keeps the scalar uniforms active so the test can read what the pipeline set.
    if (echoCount < -1 || echoAge.x < -1.0 || stateDt < -1.0 || stateTexel.x < -1.0 || preTexel.x < -1.0)
        fragColor = vec4(0.5);
}
)";
}

// What the effect program had bound while the main pass drew.
struct MainPassView {
    // Indexed by texture unit: the 2D texture bound on units 0 to 15, where 0 means nothing is
    // bound.
    GLint unitTexture[16] = {};
    // Samplers default to -1, so a uniform the program lacks stays -1 and cannot be mistaken for
    // unit 0.
    GLint echoSampler[4] = {-1, -1, -1, -1};
    GLint stateSampler = -1, preSampler = -1;
    GLfloat echoAge[4] = {};
    // Stays 0 when the program has no echoCount, as in the Gold test.
    GLint echoCount = 0;
    GLfloat stateDt = 0, stateTexel[2] = {}, preTexel[2] = {};
};

// Reads the binding of every unit by switching the active unit, then queries each named uniform on
// the current program. A name whose location is -1 leaves its default, which is why the shader's
// never-true branch keeps the scalar uniforms in use.
MainPassView viewMainPass() {
    MainPassView v;
    GLint active = 0, program = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    for (GLuint unit = 0; unit < 16; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &v.unitTexture[unit]);
    }
    // Restores the active unit so the main draw that follows sees the same state it would have
    // seen without this snapshot.
    glActiveTexture(static_cast<GLenum>(active));
    const GLuint p = static_cast<GLuint>(program);
    auto ints = [p](const char* name, GLint* out) {
        if (GLint l = glGetUniformLocation(p, name); l >= 0) glGetUniformiv(p, l, out);
    };
    auto floats = [p](const char* name, GLfloat* out) {
        if (GLint l = glGetUniformLocation(p, name); l >= 0) glGetUniformfv(p, l, out);
    };
    const char* echoNames[4] = {"echoTex0", "echoTex1", "echoTex2", "echoTex3"};
    for (int i = 0; i < 4; ++i) ints(echoNames[i], &v.echoSampler[i]);
    ints("stateTex", &v.stateSampler);
    ints("preTex", &v.preSampler);
    // echoAge is a vec4 in the shader (read as echoAge.x), so this call fills all four floats.
    // stateTexel and preTexel likewise fill two each.
    floats("echoAge", v.echoAge);
    ints("echoCount", &v.echoCount);
    floats("stateDt", &v.stateDt);
    floats("stateTexel", v.stateTexel);
    floats("preTexel", v.preTexel);
    return v;
}

// The defaults request no memory service. Each flag or count turns one on in MemoryEffect's
// constructor.
struct MemoryConfig {
    Show show = Show::Echo;
    int echoFrames = 0;
    float echoInterval = 0.1f;
    bool delayParam = false;
    float delay = 0.0f;
    bool pre = false;
    int preFixed[2] = {0, 0};
    bool state = false;
    float stateScale = 1.0f;
    int stateIterations = 1;
};

// A test-only effect that asks for the memory services, on a clock the test sets.
class MemoryEffect : public FXBase {
public:
    // The optional Delay parameter and the services are requested before setupEffect receives the
    // source for the chosen Show variant.
    explicit MemoryEffect(const MemoryConfig& c) {
        if (c.delayParam) AddParam(ffglqs::ParamRange::Create("Delay", c.delay, {0.0f, 1.0f}));
        // The 0.5 is the echo scale, which the first-frame test checks as half the viewport.
        if (c.echoFrames > 0) EnableHistory(c.echoFrames, 0.5f, c.echoInterval);
        if (c.pre) EnablePre(0.5f, 1036800.0, c.preFixed[0], c.preFixed[1]);
        if (c.state) EnableState(c.stateScale, c.stateIterations);
        setupEffect(memoryEffectSource(c.show), 0, 0, 0);
        FindParam("Scope")->SetValue(0.0f);  // full frame: the host's picture is the input
    }

    const EffectMemory& memory() const { return pipeline().memory(); }

    // Set by the test before each frame. UpdateClock turns it into the effect's time and time
    // step.
    double clock = 0.0;  // seconds
    MainPassView mainPass;

protected:
    // The step is the clock's jump since the previous frame, so the test creates pauses and long
    // gaps just by moving clock forward.
    void UpdateClock() override {
        deltaTime_ = static_cast<float>(clock) - time_;
        time_ = static_cast<float>(clock);
    }
    // Runs with the main pass's program current, capturing what the pipeline bound for it.
    void beforeMainDraw() override { mainPass = viewMainPass(); }
};

// The Gold effect as the plugin registers it, watched during its main draw.
class WatchedGold : public Velk_Gold {
public:
    // Filled by the same snapshot as MemoryEffect, so Gold's main pass can be checked against the
    // memory units.
    MainPassView mainPass;

protected:
    void beforeMainDraw() override { mainPass = viewMainPass(); }
};

// For 64 x 36 this reads pixel (32, 18), returning RGBA as 0 to 255 integers.
std::array<int, 4> centrePixel(const host::HostFramebuffer& output) {
    const host::Image image = output.read();
    const std::uint8_t* p = image.pixel(image.width / 2, image.height / 2);
    return {p[0], p[1], p[2], p[3]};
}

// One instance on the test context, drawing into a host framebuffer of the viewport's size.
template <typename Effect>
struct Rig {
    // Held by reference: each test declares the effect before its Rig, so the effect outlives the
    // destructor's DeInitGL.
    Effect& fx;
    host::InputTexture input;
    host::HostFramebuffer output;

    explicit Rig(Effect& effect) : fx(effect) {}
    // Releases GL only if InitGL succeeded.
    ~Rig() {
        if (ready) fx.DeInitGL();
    }

    // Returns false without a GL context. The input starts as opaque black at the viewport size.
    bool start(int width = kWidth, int height = kHeight) {
        if (!test::ensureGLContext()) return false;
        const ffgl::FFGLViewportStruct viewport{0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height)};
        // ready is set before the input and output are created, so the destructor still releases
        // GL if either of those fails.
        ready = fx.InitGL(&viewport) == ffgl::FF_SUCCESS;
        return ready && input.create(test::solidImage(width, height, 0, 0, 0, 255)) && output.create(width, height);
    }
    // Draws one frame of a solid opaque picture whose red is the given code.
    ffgl::FFResult frame(int red) {
        // Keeps the input's size and changes only red, so each frame's picture identifies that
        // frame.
        input.update(test::solidImage(input.width(), input.height(), red, 0, 0, 255));
        ffgl::FFGLTextureStruct record = input.record();
        ffgl::FFGLTextureStruct* list[] = {&record};
        // One input texture, and the host framebuffer the effect must draw into.
        ffgl::ProcessOpenGLStruct frame{1, list, output.framebuffer()};
        output.bind();
        const ffgl::FFResult result = fx.ProcessOpenGL(&frame);
        // Returns to framebuffer 0 after each frame, leaving the same binding the rig started
        // with.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return result;
    }

    bool ready = false;
};

// The picture drawn at frame k.
int frameCode(int k) { return 5 + 5 * k; }

}  // namespace

// minGap and maxGap bound the frames between consecutive captures that a case accepts.
struct CaptureCase {
    const char* name;
    float echoInterval;
    bool delayParam;
    float delay;
    double framesPerSecond;
    int minGap, maxGap;  // frames between captures
};

// Prints only the case name in test output.
void PrintTo(const CaptureCase& c, std::ostream* os) { *os << c.name; }

class EchoCaptures : public ::testing::TestWithParam<CaptureCase> {};

// A frame counts as a capture when echoTex0 shows that frame's own code. Codes are 5 + 5k, so each
// frame's picture is distinct.
TEST_P(EchoCaptures, AtTheIntervalNewestFirstWithTheOldestRepeated) {
    const CaptureCase& c = GetParam();
    MemoryConfig config;
    config.echoFrames = 2;
    config.echoInterval = c.echoInterval;
    config.delayParam = c.delayParam;
    config.delay = c.delay;
    MemoryEffect fx(config);
    Rig<MemoryEffect> rig(fx);
    ASSERT_TRUE(rig.start());

    std::vector<int> captures;  // frames whose picture became echoTex0
    const int frames = 14;
    for (int k = 0; k < frames; ++k) {
        fx.clock = k / c.framesPerSecond;
        ASSERT_EQ(rig.frame(frameCode(k)), ffgl::FF_SUCCESS);
        const std::array<int, 4> shown = centrePixel(rig.output);
        if (shown[0] == frameCode(k)) captures.push_back(k);
        // The first frame must always capture, so captures is never empty from here on.
        ASSERT_FALSE(captures.empty()) << "the first frame fills the ring";
        const int newest = captures.back();
        // Before a second capture exists, the older slot repeats the newest one, matching the
        // first-frame fill.
        const int older = captures.size() > 1 ? captures[captures.size() - 2] : captures.back();
        EXPECT_EQ(shown[0], frameCode(newest)) << "frame " << k;
        EXPECT_EQ(shown[1], frameCode(older)) << "frame " << k;
        EXPECT_EQ(shown[2], frameCode(older)) << "frame " << k;
        EXPECT_EQ(shown[3], frameCode(older)) << "frame " << k;

        const MainPassView& v = fx.mainPass;
        // With two echo frames, units 9 and 10 hold distinct slots, and units 11 and 12 repeat
        // slot 10's texture.
        EXPECT_NE(v.unitTexture[9], 0);
        EXPECT_NE(v.unitTexture[9], v.unitTexture[10]);
        EXPECT_EQ(v.unitTexture[11], v.unitTexture[10]);
        EXPECT_EQ(v.unitTexture[12], v.unitTexture[10]);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(v.echoSampler[i], 9 + i);
        EXPECT_EQ(v.echoCount, 2);
        // Ages are frames since capture divided by the frame rate: at 60 fps, a capture at frame 6
        // seen at frame 8 is 2 / 60, about 0.0333 s old.
        EXPECT_NEAR(v.echoAge[0], (k - newest) / c.framesPerSecond, 1e-4) << "frame " << k;
        EXPECT_NEAR(v.echoAge[1], (k - older) / c.framesPerSecond, 1e-4) << "frame " << k;
        EXPECT_NEAR(v.echoAge[3], (k - older) / c.framesPerSecond, 1e-4) << "frame " << k;
    }
    // Fourteen frames must hold at least three captures, starting at frame 0.
    ASSERT_GE(captures.size(), 3u);
    EXPECT_EQ(captures.front(), 0);
    for (size_t i = 1; i < captures.size(); ++i) {
        EXPECT_GE(captures[i] - captures[i - 1], c.minGap) << "capture " << i;
        EXPECT_LE(captures[i] - captures[i - 1], c.maxGap) << "capture " << i;
    }

    // After a pause of more than 1.5 s the ring restarts from the current picture.
    fx.clock = (frames - 1) / c.framesPerSecond + 2.0;
    // The clock jumps 2 s past the last frame, so all four echo channels show this picture (250)
    // with age 0.
    ASSERT_EQ(rig.frame(250), ffgl::FF_SUCCESS);
    EXPECT_EQ(centrePixel(rig.output), (std::array<int, 4>{250, 250, 250, 250}));
    EXPECT_FLOAT_EQ(fx.mainPass.echoAge[0], 0.0f);
    EXPECT_FLOAT_EQ(fx.mainPass.echoAge[1], 0.0f);
    // An empty string means no GL error was left pending.
    EXPECT_EQ(test::drainGLErrors(), "");
}

INSTANTIATE_TEST_SUITE_P(Table, EchoCaptures,
                         ::testing::Values(CaptureCase{"Interval", 0.1f, false, 0.0f, 60.0, 6, 7},
                                           CaptureCase{"DelayParameter", 0.1f, true, 0.25f, 20.0, 5, 6},
                                           CaptureCase{"DelayAtLeast20ms", 0.1f, true, 0.0f, 60.0, 2, 2}),
                         [](const ::testing::TestParamInfo<CaptureCase>& info) { return info.param.name; });

// Clock 7.0 on the first frame still gives ages of zero, since every slot is filled from that one
// picture.
TEST(EchoHistory, FirstFrameFillsEverySlotWithAgesZero) {
    MemoryConfig config;
    config.echoFrames = 3;
    MemoryEffect fx(config);
    Rig<MemoryEffect> rig(fx);
    ASSERT_TRUE(rig.start());
    fx.clock = 7.0;
    ASSERT_EQ(rig.frame(frameCode(9)), ffgl::FF_SUCCESS);

    const EchoHistory& echo = fx.memory().echo();
    EXPECT_EQ(echo.size().width, kWidth / 2);  // echoScale 0.5
    EXPECT_EQ(echo.size().height, kHeight / 2);
    for (int i = 0; i < 3; ++i) {
        const RenderTarget& slot = echo.slot(i);
        ASSERT_TRUE(slot.allocated()) << i;
        EXPECT_EQ(slot.internalFormat, static_cast<GLenum>(GL_RGBA8));
        // The readback holds four floats per texel: index 0 is the first texel's red and size - 4
        // the last texel's red.
        const std::vector<float> texels = test::readTextureFloat(slot.texture, slot.width, slot.height);
        EXPECT_NEAR(texels[0], frameCode(9) / 255.0f, 1e-3f) << "slot " << i;
        EXPECT_NEAR(texels[texels.size() - 4], frameCode(9) / 255.0f, 1e-3f) << "slot " << i;
    }
    // Slot 3 exists in the ring's interface but is not allocated when three frames are requested.
    EXPECT_FALSE(echo.slot(3).allocated());  // only echoFrames slots

    const MainPassView& v = fx.mainPass;
    EXPECT_EQ(centrePixel(rig.output), (std::array<int, 4>{frameCode(9), frameCode(9), frameCode(9), frameCode(9)}));
    for (float age : v.echoAge) EXPECT_EQ(age, 0.0f);
    EXPECT_EQ(v.echoCount, 3);
    // Three distinct slots on units 9, 10 and 11, with unit 12 reusing the oldest.
    EXPECT_NE(v.unitTexture[9], v.unitTexture[10]);
    EXPECT_NE(v.unitTexture[10], v.unitTexture[11]);
    EXPECT_NE(v.unitTexture[9], v.unitTexture[11]);
    EXPECT_EQ(v.unitTexture[12], v.unitTexture[11]);  // the oldest repeated
    EXPECT_EQ(test::drainGLErrors(), "");
}

// A zero fixed width means the pre-pass follows the working size. format is the internal format
// the case expects.
struct PreCase {
    const char* name;
    int fixedWidth, fixedHeight;
    GLenum format;
};

void PrintTo(const PreCase& c, std::ostream* os) { *os << c.name; }

class PrePass : public ::testing::TestWithParam<PreCase> {};

TEST_P(PrePass, DrawsAtItsSizeForTheWorkingResolution) {
    const PreCase& c = GetParam();
    MemoryConfig config;
    config.show = Show::Pre;
    config.pre = true;
    config.preFixed[0] = c.fixedWidth;
    config.preFixed[1] = c.fixedHeight;
    MemoryEffect fx(config);
    Rig<MemoryEffect> rig(fx);
    ASSERT_TRUE(rig.start());
    ASSERT_EQ(rig.frame(100), ffgl::FF_SUCCESS);

    // 36 lines: the pre-pass keeps the full working size unless its size is fixed.
    const int preWidth = c.fixedWidth > 0 ? c.fixedWidth : kWidth;
    // Both dimensions switch on fixedWidth, since each case fixes width and height together.
    const int preHeight = c.fixedWidth > 0 ? c.fixedHeight : kHeight;
    const RenderTarget& target = fx.memory().preTarget();
    ASSERT_TRUE(target.allocated());
    GLint format = 0, width = 0, height = 0;
    glBindTexture(GL_TEXTURE_2D, target.texture);
    // Queries the texture itself rather than trusting the RenderTarget's recorded fields.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(static_cast<GLenum>(format), c.format);
    EXPECT_EQ(width, preWidth);
    EXPECT_EQ(height, preHeight);

    // resolution is the working size, preTexel the pre-pass's own texel.
    const std::vector<float> texels = test::readTextureFloat(target.texture, preWidth, preHeight);
    // fxPre wrote resolution, the working size (64, 36), then 1 / preTexel, the pre-pass size. A
    // reciprocal round trip in float needs the 0.05 tolerance.
    EXPECT_FLOAT_EQ(texels[0], static_cast<float>(kWidth));
    EXPECT_FLOAT_EQ(texels[1], static_cast<float>(kHeight));
    EXPECT_NEAR(texels[2], static_cast<float>(preWidth), 0.05f);
    EXPECT_NEAR(texels[3], static_cast<float>(preHeight), 0.05f);

    const MainPassView& v = fx.mainPass;
    // The pre-pass texture is expected on unit 4, with preTex pointing there.
    EXPECT_EQ(v.unitTexture[4], static_cast<GLint>(target.texture));
    EXPECT_EQ(v.preSampler, 4);
    EXPECT_FLOAT_EQ(v.preTexel[0], 1.0f / preWidth);
    EXPECT_FLOAT_EQ(v.preTexel[1], 1.0f / preHeight);
    // The main pass divides by 255, so the integers come back: 64, 36, 64, 36 for the working
    // size, or 64, 36, 64, 64 when fixed.
    EXPECT_EQ(centrePixel(rig.output), (std::array<int, 4>{kWidth, kHeight, preWidth, preHeight}));
    EXPECT_EQ(test::drainGLErrors(), "");
}

// The working-size pre-pass is expected as RGBA16F, and the fixed 64 x 64 one as RGBA32F.
INSTANTIATE_TEST_SUITE_P(Table, PrePass,
                         ::testing::Values(PreCase{"WorkingSize", 0, 0, GL_RGBA16F},
                                           PreCase{"Fixed64x64", 64, 64, GL_RGBA32F}),
                         [](const ::testing::TestParamInfo<PreCase>& info) { return info.param.name; });

// Three iterations per frame add 3 to the pass count. A clear resets it, while a clamped step does
// not.
TEST(StatePasses, IterationsReadThePreviousAndAPauseClears) {
    MemoryConfig config;
    config.show = Show::State;
    config.state = true;
    config.stateScale = 0.5f;
    config.stateIterations = 3;
    MemoryEffect fx(config);
    Rig<MemoryEffect> rig(fx);
    ASSERT_TRUE(rig.start());

    struct Step {
        double clock;
        int passes;   // since the last clear
        float dt;     // stateDt
    };
    // The first frame and the frame after the 2 s pause use the default 1/60 step. The next step
    // is 2.05 - 2.0 = 0.05 s. The last gap is 0.5 s, which the test expects clamped to 1/15 s
    // while the count keeps growing to 9.
    const Step steps[] = {
        {0.0, 3, 1.0f / 60.0f},           // fresh pair: cleared, default step
        {1.0 / 60.0, 6, 1.0f / 60.0f},
        {2.0 / 60.0, 9, 1.0f / 60.0f},
        {2.0 / 60.0 + 2.0, 3, 1.0f / 60.0f},  // a two-second pause clears
        {2.0 / 60.0 + 2.05, 6, 0.05f},
        {2.0 / 60.0 + 2.55, 9, 1.0f / 15.0f},  // a long gap is clamped, not a reset
    };
    const EffectMemory& memory = fx.memory();
    for (const Step& s : steps) {
        SCOPED_TRACE("clock " + std::to_string(s.clock));
        fx.clock = s.clock;
        ASSERT_EQ(rig.frame(100), ffgl::FF_SUCCESS);
        ASSERT_EQ(memory.stateSize().width, kWidth / 2);
        ASSERT_EQ(memory.stateSize().height, kHeight / 2);
        EXPECT_NEAR(memory.stateDt(), s.dt, 1e-6f);

        const PingPongPair& pair = memory.statePair();
        // index selects the pair member written last, the one the main pass reads.
        const RenderTarget& latest = pair.targets[pair.index];
        const std::vector<float> state = test::readTextureFloat(latest.texture, kWidth / 2, kHeight / 2);
        EXPECT_FLOAT_EQ(state[0], static_cast<float>(s.passes));
        EXPECT_FLOAT_EQ(state[1], 123.0f);  // stateIter 0, 1, 2 in that order
        // b holds dt * 3000: 50 for 1/60, 150 for 0.05 and 200 for 1/15. The 0.25 tolerance covers
        // half precision.
        EXPECT_NEAR(state[2], s.dt * 3000.0f, 0.25f);  // half precision
        EXPECT_FLOAT_EQ(state[3], static_cast<float>(kWidth));  // the host viewport, not the state size

        const MainPassView& v = fx.mainPass;
        // The state texture is expected on unit 8.
        EXPECT_EQ(v.unitTexture[8], static_cast<GLint>(latest.texture));
        EXPECT_EQ(v.stateSampler, 8);
        EXPECT_NEAR(v.stateDt, s.dt, 1e-6f);
        // With state scale 0.5 the texel is 1/32 by 1/18.
        EXPECT_FLOAT_EQ(v.stateTexel[0], 1.0f / (kWidth / 2));
        EXPECT_FLOAT_EQ(v.stateTexel[1], 1.0f / (kHeight / 2));
        const std::array<int, 4> shown = centrePixel(rig.output);  // the main pass reads the third pass
        EXPECT_EQ(shown[0], s.passes);
        EXPECT_EQ(shown[1], 123);
        // Output is 8-bit, so rounding allows 1.
        EXPECT_NEAR(shown[2], s.dt * 3000.0f, 1.0f);
        EXPECT_EQ(shown[3], kWidth);
    }
    EXPECT_EQ(test::drainGLErrors(), "");
}

// The state pass reads the pre-pass of the same frame. The 16 x 16 pre-pass stores the working
// height 36 in y, so a is 64 + 36 = 100. Default state scale 1 gives a full-size state.
TEST(StatePasses, ReadThePrePassOfTheSameFrame) {
    MemoryConfig config;
    config.show = Show::State;
    config.pre = true;
    config.preFixed[0] = 16;
    config.preFixed[1] = 16;
    config.state = true;
    MemoryEffect fx(config);
    Rig<MemoryEffect> rig(fx);
    ASSERT_TRUE(rig.start());
    ASSERT_EQ(rig.frame(100), ffgl::FF_SUCCESS);

    const PingPongPair& pair = fx.memory().statePair();
    const std::vector<float> state = test::readTextureFloat(pair.targets[pair.index].texture, kWidth, kHeight);
    EXPECT_FLOAT_EQ(state[3], static_cast<float>(kWidth + kHeight));  // the pre-pass holds the working height
    EXPECT_EQ(centrePixel(rig.output)[3], kWidth + kHeight);
    EXPECT_EQ(test::drainGLErrors(), "");
}

TEST(EffectMemory, ReleaseForgetsSizesAndTimes) {
    MemoryConfig config;
    config.echoFrames = 2;
    config.pre = true;
    config.state = true;
    MemoryEffect fx(config);
    Rig<MemoryEffect> rig(fx);
    ASSERT_TRUE(rig.start());
    fx.clock = 1.0;
    ASSERT_EQ(rig.frame(100), ffgl::FF_SUCCESS);
    fx.clock = 1.2;
    ASSERT_EQ(rig.frame(100), ffgl::FF_SUCCESS);
    const EffectMemory& memory = fx.memory();
    // Two frames 0.2 s apart with the default 0.1 s interval must have moved the write index.
    ASSERT_NE(memory.echo().writeIndex(), 0);
    ASSERT_NE(memory.preProgram(), 0u);
    ASSERT_NE(memory.stateProgram(), 0u);

    // Release must zero sizes and programs and reset both time markers to -1.
    ASSERT_EQ(fx.DeInitGL(), ffgl::FF_SUCCESS);
    EXPECT_EQ(memory.echo().size().width, 0);
    EXPECT_EQ(memory.echo().writeIndex(), 0);
    EXPECT_EQ(memory.echo().lastCapture(), -1.0);
    EXPECT_FALSE(memory.echo().slot(0).allocated());
    EXPECT_EQ(memory.preSize().width, 0);
    EXPECT_FALSE(memory.preTarget().allocated());
    EXPECT_EQ(memory.stateSize().width, 0);
    EXPECT_FALSE(memory.statePair().targets[0].allocated());
    EXPECT_EQ(memory.lastStateTime(), -1.0);
    EXPECT_EQ(memory.preProgram(), 0u);
    EXPECT_EQ(memory.stateProgram(), 0u);

    const ffgl::FFGLViewportStruct viewport{0, 0, kWidth, kHeight};
    // After InitGL the next frame reallocates the ring, the pre-pass target and the state pair.
    // The Rig's destructor later releases them again.
    ASSERT_EQ(fx.InitGL(&viewport), ffgl::FF_SUCCESS);  // the next frame rebuilds everything
    ASSERT_EQ(rig.frame(100), ffgl::FF_SUCCESS);
    EXPECT_TRUE(memory.echo().slot(1).allocated());
    EXPECT_TRUE(memory.preTarget().allocated());
    EXPECT_TRUE(memory.statePair().allocated());
    EXPECT_EQ(test::drainGLErrors(), "");
}

// Gold requests no memory service: nothing is allocated, no unit it reserves is bound, and its
// time markers stay at -1.
TEST(EffectMemory, GoldDrawsAndBindsNoneOfIt) {
    WatchedGold gold;
    Rig<WatchedGold> rig(gold);
    ASSERT_TRUE(rig.start());
    for (int k = 0; k < 3; ++k) ASSERT_EQ(rig.frame(100), ffgl::FF_SUCCESS);

    const EffectMemory& memory = gold.pipeline().memory();
    EXPECT_EQ(memory.preProgram(), 0u);
    EXPECT_EQ(memory.stateProgram(), 0u);
    EXPECT_FALSE(memory.echo().slot(0).allocated());
    EXPECT_FALSE(memory.preTarget().allocated());
    EXPECT_FALSE(memory.statePair().targets[0].allocated());
    EXPECT_EQ(memory.lastStateTime(), -1.0);
    EXPECT_EQ(memory.echo().lastCapture(), -1.0);

    const MainPassView& v = gold.mainPass;
    EXPECT_NE(v.unitTexture[0], 0);  // the main pass did draw
    // Units 4, 8 and 9 to 12 are those the memory tests expect for the pre-pass, state and echo
    // textures.
    for (int unit : {4, 8, 9, 10, 11, 12}) EXPECT_EQ(v.unitTexture[unit], 0) << "unit " << unit;
    // These uniforms read as zero, whether Gold's program lacks them or holds them at zero.
    EXPECT_EQ(v.echoCount, 0);
    for (float age : v.echoAge) EXPECT_EQ(age, 0.0f);
    EXPECT_EQ(v.stateDt, 0.0f);
    EXPECT_EQ(v.preTexel[0], 0.0f);
    EXPECT_EQ(v.stateTexel[0], 0.0f);
    EXPECT_EQ(test::drainGLErrors(), "");
}
