// Faults a driver can hand the plugin in a live show (a program that does not compile, a target
// that cannot be allocated), injected through the test hooks: each takes its fallback and
// leaves no GL object behind.
#include "debris/debris.h"
#include "framework/fx_base.h"
#include "gl/program_cache.h"
#include "pipeline/field_passes.h"
#include "pipeline/flow_drift.h"
#include "gl/render_target.h"
#include "gl/shared_target_pool.h"
#include "support/gl_hygiene_fixture.h"
#include "support/gl_test_context.h"
#include "support/host_rig.h"
#include "support/scoped_faults.h"
#include "support/in_process_plugin.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvo;

namespace {

// Wide and thin: the field stays at its minimum height and frames are cheap.
constexpr int kWidth = 128, kHeight = 4;

size_t countOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class FaultInjection : public test::GLHygieneTest {
protected:
    void TearDown() override {
        ProgramCache::instance().failCompilesContaining("");
        orvo::testing::setAllocationFailure({});
        GLHygieneTest::TearDown();
    }
};

// Every program GL initialisation compiles, in its order: a fragment text that holds the marker
// fails, and the instantiation fails after exactly that many compiles.
TEST_F(FaultInjection, EachProgramOfGLInitialisationFailsTheInstantiationCleanly) {
    struct Case {
        const char* program;
        const char* marker;
        size_t compilesUntilFailure;
    };
    const Case cases[] = {
        {"effect", "fxMainOrvo", 1},
        {"mask", "uniform float maskMode;", 2},
        {"blur", "uniform float passIndex;", 3},
        {"motion", "uniform float sens;", 4},
        {"flow terms", "uniform sampler2D previousTex;", 5},
        {"physics", "uniform sampler2D physVTex;", 6},
        {"input stabiliser", "smoothstep(0.1, 0.45", 7},
        {"field stabiliser", "smoothstep(0.06, 0.35", 8},
        {"inertia pre-filter", "uniform float aspYX;", 9},
    };
    ProgramCache& cache = ProgramCache::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const size_t compiles = cache.compileCount();
        cache.failCompilesContaining(c.marker);
        ::testing::internal::CaptureStdout();
        test::HostRig rig;
        const bool created = rig.instance.instantiate(test::inProcessHost(), kWidth, kHeight);
        const std::string output = ::testing::internal::GetCapturedStdout();
        cache.failCompilesContaining("");
        EXPECT_FALSE(created);
        EXPECT_FALSE(rig.instance.valid());
        EXPECT_EQ(cache.compileCount() - compiles, c.compilesUntilFailure) << "the marker hit another program";
        EXPECT_EQ(countOf(output, "Fragment Shader error: "), 1u) << output;
        expectNothingLeft(c.program);
    }
    // With the fault gone, the same instantiation works.
    test::HostRig rig;
    ASSERT_TRUE(rig.create(kWidth, kHeight));
    EXPECT_EQ(rig.frame(), ffgl::FF_SUCCESS);
    rig.release();
    expectNothingLeft("after a good instance");
}

// Programs compiled on first use: the frame still succeeds without the feature, the failure is
// not retried (one report) until GL is initialised again, and then the feature comes back.
TEST_F(FaultInjection, EachLazilyCompiledProgramSkipsItsFeatureUntilGLIsInitialisedAgain) {
    struct Case {
        const char* program;
        const char* marker;
        std::function<void(test::HostRig&)> switchOn;
        std::function<bool(FXBase&)> featureRan;
    };
    const auto debrisOn = [](test::HostRig& rig) {
        rig.set("Material", 1.0f);
        rig.set("Debris", 1.0f);
    };
    const auto debrisRan = [](FXBase& fx) { return fx.pipeline().debris().programsReady() && !fx.pipeline().debris().unavailable(); };
    const Case cases[] = {
        {"reveal history", "uniform sampler2D histTex;", [](test::HostRig& rig) { rig.set("Motion_Mode", 1.0f); },
         [](FXBase& fx) { return fx.pipeline().fieldPasses().revealTexture() != 0; }},
        {"blit", "fragColor = texture(src, uv);", [](test::HostRig& rig) { rig.set("Render_Scale", 3.0f); },
         [](FXBase& fx) { return fx.pipeline().renderScaleSlot().held(); }},
        {"debris simulation", "uniform float mSpawn;", debrisOn, debrisRan},
        {"debris atlas", "uniform sampler2D prevAtlas;", debrisOn, debrisRan},
        {"debris render", "uniform sampler2D atlasTex;", debrisOn, debrisRan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        {
            test::HostRig rig;
            ASSERT_TRUE(rig.create(kWidth, kHeight));
            c.switchOn(rig);
            FXBase& fx = *test::pluginObject<FXBase>(rig.instance);
            ProgramCache::instance().failCompilesContaining(c.marker);
            ::testing::internal::CaptureStdout();
            EXPECT_EQ(rig.frame(), ffgl::FF_SUCCESS);
            ProgramCache::instance().failCompilesContaining("");
            EXPECT_EQ(rig.frame(), ffgl::FF_SUCCESS);  // the driver would compile it now: not asked again
            const std::string output = ::testing::internal::GetCapturedStdout();
            EXPECT_EQ(countOf(output, "Fragment Shader error: "), 1u) << output;
            EXPECT_FALSE(c.featureRan(fx));
            EXPECT_EQ(test::invalidPremultipliedPixels(rig.output.read()), 0);

            FXBase* plugin = &fx;
            ASSERT_EQ(plugin->DeInitGL(), ffgl::FF_SUCCESS);
            const ffgl::FFGLViewportStruct viewport{0, 0, kWidth, kHeight};
            ASSERT_EQ(plugin->InitGL(&viewport), ffgl::FF_SUCCESS);
            EXPECT_EQ(rig.frame(), ffgl::FF_SUCCESS);
            EXPECT_TRUE(c.featureRan(fx)) << "not back after GL initialisation";
            rig.release();
        }
        expectNothingLeft(c.program);
    }
}

// The n-th allocation of a frame with every feature on fails, for every n: a field target fails
// the frame, anything else is skipped; the next frame retries and draws everything.
TEST_F(FaultInjection, EveryAllocationOfAFrameCanFailAndIsRetriedNextFrame) {
    // A long-lived instance keeps the programs compiled; it draws at another size, so the
    // instances under test allocate shared targets of their own.
    test::HostRig keeper;
    ASSERT_TRUE(keeper.create(96, 4));
    keeper.set("Render_Scale", 3.0f);
    keeper.set("Motion_Mode", 1.0f);
    ASSERT_EQ(keeper.frame(), ffgl::FF_SUCCESS);
    keeper.set("Material", 1.0f);
    ASSERT_EQ(keeper.frame(), ffgl::FF_SUCCESS);
    const test::GLObjectCensus withKeeper = test::takeGLObjectCensus();
    const size_t keeperPool = sharedTargetPoolSize();

    struct Setting {
        const char* name;
        bool debris;
    };
    int casesRun = 0;
    for (const Setting setting : {Setting{"half scale", false}, Setting{"half scale with debris", true}}) {
        for (int failing = 1;; ++failing) {
            const std::string when = std::string(setting.name) + ", allocation " + std::to_string(failing);
            int allocations = 0;
            bool fieldTargetFailed = false;
            test::HostRig rig;
            ASSERT_TRUE(rig.create(kWidth, kHeight)) << when;
            rig.set("Render_Scale", 3.0f);
            rig.set("Motion_Mode", 1.0f);
            if (setting.debris) rig.set("Material", 1.0f);
            orvo::testing::setAllocationFailure([&](unsigned width, unsigned, GLenum format) {
                if (++allocations != failing) return false;
                // The flow drift's grid is as wide as the field, but a frame without it still draws.
                fieldTargetFailed = width == 480 && format != GL_RGBA8 && format != kFlowDriftFormat;
                return true;
            });
            const ffgl::FFResult first = rig.frame();
            orvo::testing::setAllocationFailure({});
            if (allocations < failing) break;  // every allocation of the frame has failed once
            ++casesRun;
            EXPECT_EQ(first, fieldTargetFailed ? ffgl::FF_FAIL : ffgl::FF_SUCCESS) << when;
            EXPECT_EQ(test::drainGLErrors(), "") << when;

            EXPECT_EQ(rig.frame(), ffgl::FF_SUCCESS) << when;
            FXBase& fx = *test::pluginObject<FXBase>(rig.instance);
            EXPECT_EQ(fx.pipeline().fieldTargets().width(), 480) << when;
            EXPECT_TRUE(fx.pipeline().fieldPasses().inputStabiliser().size().width > 0) << when;
            EXPECT_NE(fx.pipeline().fieldPasses().revealTexture(), 0u) << when;
            if (setting.debris)
                EXPECT_TRUE(fx.pipeline().debris().targets().allocated() && fx.pipeline().debris().sourceTarget()) << when;
            else
                EXPECT_TRUE(fx.pipeline().renderScaleSlot().held()) << when;
            EXPECT_EQ(test::invalidPremultipliedPixels(rig.output.read()), 0) << when;
            rig.release();
            EXPECT_EQ(test::takeGLObjectCensus().differenceFrom(withKeeper), "") << when;
            EXPECT_EQ(sharedTargetPoolSize(), keeperPool) << when;
            EXPECT_TRUE(ledger_->doubleDeletes().empty()) << when << ": " << ledger_->doubleDeletes().front();
            if (HasFailure()) return;
        }
    }
    EXPECT_GE(casesRun, 30);
    RecordProperty("allocation_faults", casesRun);
    std::printf("allocation faults: %d, each failing one allocation of a frame\n", casesRun);
    keeper.release();
    expectNothingLeft("after the long-lived instance");
}

// A host viewport or input record far beyond what the driver can allocate: the targets are
// refused before GL is asked, so the host finds no GL error (and llvmpipe no corrupted stack).
TEST_F(FaultInjection, SizesBeyondTheDriverLimitAreRefusedWithoutAGLError) {
    test::HostRig rig;
    ASSERT_TRUE(rig.create(kWidth, kHeight));
    const ffgl::FFGLViewportStruct tall{0, 0, 1, 0x7FFFFFFF};  // a field 2^31 - 1 rows high
    ASSERT_EQ(test::inProcessHost().callPointer(ffgl::FF_RESIZE, &tall, rig.instance.handle()), ffgl::FF_SUCCESS);
    rig.output.clear(0.25f, 0.5f, 0.75f, 1.0f);
    EXPECT_EQ(rig.frame(), ffgl::FF_FAIL);
    EXPECT_EQ(test::drainGLErrors(), "");
    EXPECT_EQ(rig.output.read().pixel(3, 1)[2], 191) << "a failed frame drew into the host framebuffer";

    ASSERT_TRUE(rig.instance.resize(kWidth, kHeight));
    ffgl::FFGLTextureStruct texture = rig.input.record();
    texture.HardwareWidth = 0x7FFFFFFF;  // the stabiliser would be that wide
    texture.HardwareHeight = 20000;
    ffgl::FFGLTextureStruct* list[] = {&texture};
    const ffgl::ProcessOpenGLStruct frame{1, list, rig.output.framebuffer()};
    rig.output.bind();
    EXPECT_EQ(rig.instance.process(frame), ffgl::FF_SUCCESS);
    EXPECT_EQ(test::drainGLErrors(), "");
    EXPECT_EQ(test::pluginObject<FXBase>(rig.instance)->pipeline().fieldPasses().inputStabiliser().size().width, 0);
    EXPECT_EQ(test::invalidPremultipliedPixels(rig.output.read()), 0);
    rig.release();
    expectNothingLeft("after the instance");
}

}  // namespace

// A resize whose field targets fail part-way, then a resize back to the size before: the
// targets left over from the failed size must not pass for a complete set. A pass drawing into a
// released target would draw into framebuffer 0 (in the host's context, the window).
TEST_F(FaultInjection, AResizeBackAfterAFailedResizeReallocatesEveryFieldTarget) {
    constexpr int kTallHeight = 16;  // field height 60 against 16 at kWidth x kHeight
    test::HostRig rig;
    ASSERT_TRUE(rig.create(kWidth, kHeight));
    rig.set("Motion_Mode", 1.0f);
    ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS);
    FXBase& fx = *test::pluginObject<FXBase>(rig.instance);

    ASSERT_TRUE(rig.resizeOutput(kWidth, kTallHeight));
    int allocations = 0;
    {
        const test::ScopedAllocationFailure third([&](unsigned, unsigned, GLenum) { return ++allocations == 3; });
        EXPECT_EQ(rig.frame(), ffgl::FF_FAIL);
    }
    EXPECT_EQ(fx.pipeline().fieldTargets().width(), 0) << "a size recorded although its targets failed";
    EXPECT_EQ(test::drainGLErrors(), "");

    ASSERT_TRUE(rig.resizeOutput(kWidth, kHeight));
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame) + " back at the first size");
        EXPECT_EQ(rig.frame(), ffgl::FF_SUCCESS);
        // Surfaceless: framebuffer 0 is incomplete, so any draw that reaches it is an error.
        EXPECT_EQ(test::drainGLErrors(), "");
        const FieldTargets& fields = fx.pipeline().fieldTargets();
        EXPECT_TRUE(fields.field.allocated() && fields.motion.allocated() && fields.physics.allocated());
        const host::Image picture = rig.output.read();
        EXPECT_EQ(test::invalidPremultipliedPixels(picture), 0);
        int covered = 0;
        for (size_t i = 3; i < picture.rgba.size(); i += 4) covered += picture.rgba[i] > 0;
        EXPECT_GT(covered, 0) << "nothing drawn where the performer stands";
    }
    rig.release();
    expectNothingLeft("after the resize back");
}
