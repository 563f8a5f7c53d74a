// GL resource hygiene as the host sees it: every object the plugin creates is deleted exactly
// once, by the instance that owns it or, for cached programs and shared targets, by the last
// instance that uses it, and nothing is left behind in any context.
#include "debris/debris.h"
#include "framework/fx_base.h"
#include "gl/program_cache.h"
#include "host/headless_context.h"
#include "gl/shared_target_pool.h"
#include "support/gl_hygiene_fixture.h"
#include "support/gl_test_context.h"
#include "support/host_rig.h"
#include "support/in_process_plugin.h"

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Wide and thin outputs keep the 480-texel field at its minimum height (16 rows), so a frame
// costs little on a software renderer.
constexpr int kWidth = 128, kHeight = 4;

// Material "Auto", Debris full, the motion reveal on, half render scale: every program and target.
void switchEverythingOn(test::HostRig& rig) {
    rig.set("Render_Scale", 3.0f);
    rig.set("Material", 1.0f);
    rig.set("Debris", 1.0f);
    rig.set("Motion_Mode", 1.0f);
}

using GLHygiene = test::GLHygieneTest;

// A keeper instance compiles the blit and debris programs. Then 200 short lifetimes run beside it,
// cycling through five variants. After each lifetime, the census, pool size, cache entry count and
// program deletion count must all equal their values from just before it, so each lifetime returns
// exactly what it took.
TEST_F(GLHygiene, TwoHundredInstanceLifetimesBesideALongLivedInstanceLeaveNothingBehind) {
    // A long-lived instance, as in another layer of the host, holds every program; the
    // instances that come and go share them and its half-scale target.
    test::HostRig keeper;
    ASSERT_TRUE(keeper.create(kWidth, kHeight));
    keeper.set("Render_Scale", 3.0f);
    keeper.set("Motion_Mode", 1.0f);
    ASSERT_EQ(keeper.frame(), ffgl::FF_SUCCESS);  // compiles the blit
    keeper.set("Material", 1.0f);
    keeper.set("Debris", 1.0f);
    ASSERT_EQ(keeper.frame(), ffgl::FF_SUCCESS);  // and the debris programs
    // Switching Material back to 0 draws one more frame with both programs already compiled. The
    // keeperEntries count taken next is the figure each lifetime must leave the cache at.
    keeper.set("Material", 0.0f);
    ASSERT_EQ(keeper.frame(), ffgl::FF_SUCCESS);
    const size_t keeperEntries = ProgramCache::instance().entryCount();

    constexpr int kLifetimes = 200;
    int framesDrawn = 0;
    for (int i = 0; i < kLifetimes; ++i) {
        // The label names the lifetime and its variant; for example, i = 7 gives "lifetime 7
        // (variant 2)".
        const std::string when = "lifetime " + std::to_string(i) + " (variant " + std::to_string(i % 5) + ")";
        // These snapshots are taken before the rig exists, so whatever it creates must be gone
        // again when it leaves the inner scope.
        const test::GLObjectCensus before = test::takeGLObjectCensus();
        const size_t pool = sharedTargetPoolSize();
        const int programsDeleted = ledger_->deleted(test::kGLProgram);
        {
            test::HostRig rig;
            ASSERT_TRUE(rig.create(kWidth, kHeight)) << when;
            switch (i % 5) {
                case 0: break;  // defaults
                case 1: rig.set("Render_Scale", 3.0f); break;  // shares the keeper's target
                case 2:  // debris at another size: shared records of its own
                    switchEverythingOn(rig);
                    // Variant 2 turns everything on and changes the output size from 128x4 to
                    // 96x4.
                    ASSERT_TRUE(rig.resizeOutput(96, 4));
                    break;
                case 3:  // reveal on, then another field height and input size mid-life
                    rig.set("Motion_Mode", 1.0f);
                    ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS) << when;
                    ++framesDrawn;
                    ASSERT_TRUE(rig.resizeOutput(160, 8));
                    ASSERT_TRUE(rig.resizeInput(100, 6, 128, 8));
                    break;
                case 4: {  // GL de-initialised and initialised again mid-life
                    switchEverythingOn(rig);
                    ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS) << when;
                    ++framesDrawn;
                    // Variant 4 calls DeInitGL and InitGL directly on the plugin object with the
                    // same 128x4 viewport. The two frames below must then rebuild everything
                    // without leaking the first set.
                    FXBase* fx = test::pluginObject<FXBase>(rig.instance);
                    ASSERT_EQ(fx->DeInitGL(), ffgl::FF_SUCCESS);
                    const ffgl::FFGLViewportStruct viewport{0, 0, kWidth, kHeight};
                    ASSERT_EQ(fx->InitGL(&viewport), ffgl::FF_SUCCESS);
                    break;
                }
            }
            // Every variant draws two more frames after its setup, so each mid-life change is
            // followed by real drawing.
            for (int f = 0; f < 2; ++f) {
                ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS) << when;
                ++framesDrawn;
            }
            // The rig is released explicitly, and the scope end then destroys it.
            rig.release();
        }
        EXPECT_EQ(test::takeGLObjectCensus().differenceFrom(before), "") << when;
        EXPECT_EQ(sharedTargetPoolSize(), pool) << when;
        EXPECT_EQ(ProgramCache::instance().entryCount(), keeperEntries) << when;
        // This must stay unchanged, and the cache must stay at keeperEntries. Together these mean
        // no lifetime deleted any program, not even at the other sizes.
        EXPECT_EQ(ledger_->deleted(test::kGLProgram), programsDeleted) << when << ": a cached program went early";
        expectCleanDeletes(when);
        // Only the first failing lifetime is reported, rather than up to 200 repeats of the same
        // failure.
        if (HasFailure()) break;
    }

    keeper.release();
    expectNothingLeft("after the long-lived instance");
    // Once the keeper is gone, every object created through the ledger across the whole test must
    // have been deleted.
    EXPECT_EQ(ledger_->createdTotal(), ledger_->deletedTotal());
    // These counts go into gtest's recorded test properties; the printf repeats them on the
    // console.
    RecordProperty("lifetimes", kLifetimes);
    RecordProperty("frames", framesDrawn);
    RecordProperty("objects_created", ledger_->createdTotal());
    std::printf("GL hygiene: %d lifetimes, %d frames, %d objects created and deleted through the ledger\n",
                kLifetimes, framesDrawn, ledger_->createdTotal());
}

// The plugin is de-initialised three times, and each time it must return to the host-only census
// with the cache and pool back at the fixture's counts. Each re-initialisation must rebuild
// exactly the running census.
TEST_F(GLHygiene, GLDeinitialisationReleasesEverythingAndReinitialisationRebuildsTheSame) {
    test::HostRig rig;
    ASSERT_TRUE(rig.create(kWidth, kHeight));
    switchEverythingOn(rig);
    ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS);
    rig.set("Material", 0.0f);
    ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS);  // blit as well as debris
    rig.set("Material", 1.0f);
    ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS);
    const test::GLObjectCensus running = test::takeGLObjectCensus();
    const int programs = ledger_->created(test::kGLProgram);
    // The host's own input texture and framebuffer stay; everything of the plugin goes.
    test::GLObjectCensus hostOnly = baseline_;
    hostOnly.live[test::kGLTexture] += 2;
    hostOnly.live[test::kGLFramebuffer] += 1;

    FXBase* fx = test::pluginObject<FXBase>(rig.instance);
    const ffgl::FFGLViewportStruct viewport{0, 0, kWidth, kHeight};
    for (int round = 0; round < 3; ++round) {
        const std::string when = "round " + std::to_string(round);
        ASSERT_EQ(fx->DeInitGL(), ffgl::FF_SUCCESS);
        EXPECT_EQ(test::takeGLObjectCensus().differenceFrom(hostOnly), "") << when << ", de-initialised";
        EXPECT_EQ(ProgramCache::instance().entryCount(), cacheEntries_) << when;
        EXPECT_EQ(sharedTargetPoolSize(), poolRecords_) << when;
        // Every program created so far, including those from earlier rounds, must have been
        // deleted by now.
        EXPECT_EQ(ledger_->deleted(test::kGLProgram), ledger_->created(test::kGLProgram)) << when;

        ASSERT_EQ(fx->InitGL(&viewport), ffgl::FF_SUCCESS) << when;
        // Drawing with Material 0 and then 1 compiles the blit and the debris programs again, in
        // the same order as the setup frames.
        rig.set("Material", 0.0f);
        ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS) << when;
        rig.set("Material", 1.0f);
        ASSERT_EQ(rig.frame(), ffgl::FF_SUCCESS) << when;
        EXPECT_EQ(test::takeGLObjectCensus().differenceFrom(running), "") << when << ", rebuilt";
        // Each rebuild compiles the same number of programs, P, afresh. The totals are 2P after
        // round 0, 3P after round 1 and 4P after round 2.
        EXPECT_EQ(ledger_->created(test::kGLProgram), programs * (round + 2)) << when;
        expectCleanDeletes(when);
    }
    // A host that de-initialises and then deinstantiates: the second release deletes nothing again.
    ASSERT_EQ(fx->DeInitGL(), ffgl::FF_SUCCESS);
    // Release after DeInitGL must find nothing left to delete; expectNothingLeft then checks this.
    rig.release();
    expectNothingLeft("after deinstantiation");
}

// Instance a draws on the test context and b on a second headless context. Each must delete its
// objects in its own context and leave the other's census untouched.
TEST_F(GLHygiene, TwoInstancesOnTwoContextsEachReleaseInTheirOwnContext) {
    test::HostRig a;
    ASSERT_TRUE(a.create(kWidth, kHeight));
    switchEverythingOn(a);
    ASSERT_EQ(a.frame(), ffgl::FF_SUCCESS);

    host::HeadlessContext other;
    ASSERT_TRUE(other.create());
    const test::GLObjectCensus otherBaseline = test::takeGLObjectCensus();
    const size_t pool = sharedTargetPoolSize();
    {
        test::HostRig b;
        // Instance b is put together step by step rather than through create, with its own
        // instance, a solid input picture and an output.
        ASSERT_TRUE(b.instance.instantiate(test::inProcessHost(), kWidth, kHeight));
        ASSERT_TRUE(b.input.create(test::solidImage(kWidth, kHeight, 200, 180, 90, 255)));
        ASSERT_TRUE(b.output.create(kWidth, kHeight));
        switchEverythingOn(b);
        // Each round switches to the other context for b, then back to the test context for a, so
        // the two draw interleaved.
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(other.makeCurrent());
            ASSERT_EQ(b.frame(), ffgl::FF_SUCCESS);
            ASSERT_TRUE(test::ensureGLContext());
            ASSERT_EQ(a.frame(), ffgl::FF_SUCCESS);
        }
        // Instance b's targets were added as new pool records, so the pool grew rather than
        // reusing a's records.
        EXPECT_GT(sharedTargetPoolSize(), pool) << "instances on different contexts share no target";
        const test::GLObjectCensus aRunning = test::takeGLObjectCensus();

        // Instance b is released with its own context current, so its deletions land there. That
        // context must then match the census taken before b existed.
        ASSERT_TRUE(other.makeCurrent());
        b.release();
        EXPECT_EQ(test::takeGLObjectCensus().differenceFrom(otherBaseline), "") << "second context";
        EXPECT_EQ(sharedTargetPoolSize(), pool);
        ASSERT_TRUE(test::ensureGLContext());
        EXPECT_EQ(test::takeGLObjectCensus().differenceFrom(aRunning), "") << "first context, other instance gone";
        ASSERT_EQ(a.frame(), ffgl::FF_SUCCESS);
    }
    // The second context is destroyed before a is released, and the test context is made current
    // again for a's deletions.
    other.destroy();
    ASSERT_TRUE(test::ensureGLContext());
    a.release();
    expectNothingLeft("both gone");
}

// Two instances at the same size and scale share one debris source target and the cached programs.
// The target and programs must survive the first release and vanish with the second.
TEST_F(GLHygiene, SharedTargetsAndCachedProgramsGoExactlyWithTheirLastUser) {
    test::HostRig first, second;
    for (test::HostRig* rig : {&first, &second}) {
        ASSERT_TRUE(rig->create(kWidth, kHeight));
        rig->set("Render_Scale", 3.0f);
        ASSERT_EQ(rig->frame(), ffgl::FF_SUCCESS);
        switchEverythingOn(*rig);
        ASSERT_EQ(rig->frame(), ffgl::FF_SUCCESS);
    }
    FXBase* fx = test::pluginObject<FXBase>(second.instance);
    const RenderTarget* debrisSource = fx->pipeline().debris().sourceTarget();
    ASSERT_NE(debrisSource, nullptr);
    const GLuint sharedTexture = debrisSource->texture, sharedFramebuffer = debrisSource->framebuffer;
    // Both instances hold the same pointer, so there is one shared record, not two equal ones.
    EXPECT_EQ(test::pluginObject<FXBase>(first.instance)->pipeline().debris().sourceTarget(), debrisSource);
    const size_t entries = ProgramCache::instance().entryCount();
    ASSERT_GT(entries, cacheEntries_);

    // The counts are cleared so that the deletion checks below count only what the two releases
    // delete.
    ledger_->clearCounts();
    first.release();
    EXPECT_EQ(ledger_->deleted(test::kGLProgram), 0) << "programs went while the second instance uses them";
    EXPECT_EQ(ProgramCache::instance().entryCount(), entries);
    EXPECT_TRUE(glIsTexture(sharedTexture));
    EXPECT_TRUE(glIsFramebuffer(sharedFramebuffer));
    ASSERT_EQ(second.frame(), ffgl::FF_SUCCESS);

    second.release();
    // The last release deletes every program the two instances added to the cache. For example, if
    // they raised the count by 3 above cacheEntries_, exactly 3 programs go.
    EXPECT_EQ(ledger_->deleted(test::kGLProgram), static_cast<int>(entries - cacheEntries_));
    EXPECT_FALSE(glIsTexture(sharedTexture));
    EXPECT_FALSE(glIsFramebuffer(sharedFramebuffer));
    expectNothingLeft("both gone");
}

}  // namespace
