#include "framework/fx_base.h"
#include "gl/program_cache.h"
#include "host/headless_context.h"
#include "support/gl_test_context.h"
#include "support/in_process_plugin.h"

#include <gtest/gtest.h>

using namespace orvo;

namespace {
host::Image keyedPicture(int w, int h) {
    host::Image picture = test::solidImage(w, h, 0, 0, 0, 0);
    for (int y = h / 4; y < 3 * h / 4; ++y)
        for (int x = w / 4; x < 3 * w / 4; ++x) {
            std::uint8_t* p = picture.pixel(x, y);
            p[0] = 180, p[1] = 170, p[2] = 150, p[3] = 255;
        }
    return picture;
}
}  // namespace

TEST(Lifecycle, InstancesOnOneContextShareTheEffectProgram) {
    ASSERT_TRUE(test::ensureGLContext());
    ProgramCache& cache = ProgramCache::instance();
    host::PluginInstance first;
    ASSERT_TRUE(first.instantiate(test::inProcessHost(), 32, 18));
    const size_t compiles = cache.compileCount(), entries = cache.entryCount();
    host::PluginInstance second;
    ASSERT_TRUE(second.instantiate(test::inProcessHost(), 32, 18));
    EXPECT_EQ(cache.compileCount(), compiles);  // every program of the second came from the cache
    EXPECT_EQ(cache.entryCount(), entries);
    EXPECT_TRUE(first.deinstantiate());
    EXPECT_EQ(cache.entryCount(), entries);  // still used by the second
    EXPECT_TRUE(second.deinstantiate());
    EXPECT_LT(cache.entryCount(), entries);
}

TEST(Lifecycle, ReleasingInAnyOrderAndOnTwoContextsLeavesNoProgram) {
    ASSERT_TRUE(test::ensureGLContext());
    ProgramCache& cache = ProgramCache::instance();
    const size_t entries = cache.entryCount();
    host::PluginInstance a, b;
    ASSERT_TRUE(a.instantiate(test::inProcessHost(), 32, 18));
    ASSERT_TRUE(b.instantiate(test::inProcessHost(), 32, 18));
    const size_t onOne = cache.entryCount();

    host::HeadlessContext other;
    ASSERT_TRUE(other.create());
    const size_t compiles = cache.compileCount();
    host::PluginInstance c;
    ASSERT_TRUE(c.instantiate(test::inProcessHost(), 32, 18));
    EXPECT_GT(cache.compileCount(), compiles);  // another context compiles its own
    EXPECT_EQ(cache.entryCount() - onOne, onOne - entries);
    EXPECT_TRUE(c.deinstantiate());
    other.destroy();

    ASSERT_TRUE(test::ensureGLContext());
    EXPECT_TRUE(a.deinstantiate());  // first made, first gone
    EXPECT_TRUE(b.deinstantiate());
    EXPECT_EQ(cache.entryCount(), entries);
}

TEST(Lifecycle, FailingPassProgramFailsInstantiationAndReleasesEverything) {
    ASSERT_TRUE(test::ensureGLContext());
    ProgramCache& cache = ProgramCache::instance();
    const size_t entries = cache.entryCount();
    // The mask pass is compiled after the effect program: fail only that one.
    cache.failCompilesContaining("maskMode");
    ::testing::internal::CaptureStdout();
    host::PluginInstance instance;
    const bool created = instance.instantiate(test::inProcessHost(), 32, 18);
    const std::string output = ::testing::internal::GetCapturedStdout();
    cache.failCompilesContaining("");
    EXPECT_FALSE(created);
    EXPECT_NE(output.find("Fragment Shader error: "), std::string::npos);
    EXPECT_EQ(cache.entryCount(), entries);
    EXPECT_EQ(test::drainGLErrors(), "");
}

TEST(Lifecycle, GLReinitialisationRebuildsAndKeepsParameterValues) {
    ASSERT_TRUE(test::ensureGLContext());
    host::PluginInstance instance;
    ASSERT_TRUE(instance.instantiate(test::inProcessHost(), 32, 18));
    const int bands = test::parameterIndex("Bands");
    ASSERT_TRUE(instance.setParameter(bands, 12.5f));
    host::InputTexture input;
    ASSERT_TRUE(input.create(keyedPicture(32, 18)));
    host::HostFramebuffer output;
    ASSERT_TRUE(output.create(32, 18));
    ASSERT_EQ(instance.processFrame(input, output), ffgl::FF_SUCCESS);
    const host::Image before = output.read();

    FXBase* fx = test::pluginObject<FXBase>(instance);
    ASSERT_EQ(fx->DeInitGL(), ffgl::FF_SUCCESS);
    EXPECT_EQ(fx->GetFieldTargets().width(), 0);
    EXPECT_FALSE(fx->GetFieldTargets().mask.allocated());
    const ffgl::FFGLViewportStruct viewport{0, 0, 32, 18};
    ASSERT_EQ(fx->InitGL(&viewport), ffgl::FF_SUCCESS);
    EXPECT_FLOAT_EQ(instance.parameter(bands), 12.5f);
    ASSERT_EQ(instance.processFrame(input, output), ffgl::FF_SUCCESS);
    EXPECT_EQ(fx->GetFieldTargets().width(), 480);
    EXPECT_TRUE(fx->GetFieldTargets().mask.allocated());
    // The rebuilt programs draw the performer where the first ones did.
    const auto covered = [](const host::Image& image) {
        int n = 0;
        for (size_t i = 3; i < image.rgba.size(); i += 4) n += image.rgba[i] > 0;
        return n;
    };
    const int coveredBefore = covered(before);
    EXPECT_GT(coveredBefore, 0);
    EXPECT_NEAR(covered(output.read()), coveredBefore, coveredBefore / 10 + 1);
    EXPECT_EQ(test::drainGLErrors(), "");
}
