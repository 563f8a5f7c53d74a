#include "framework/fx_base.h"
#include "gl/program_cache.h"
#include "host/headless_context.h"
#include "support/gl_test_context.h"
#include "support/in_process_plugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace orvo;

namespace {
// An opaque block in the middle, its luma rising from left to right so the gold's bands show.
host::Image keyedPicture(int w, int h) {
    host::Image picture = test::solidImage(w, h, 0, 0, 0, 0);
    for (int y = h / 4; y < 3 * h / 4; ++y)
        for (int x = w / 4; x < 3 * w / 4; ++x) {
            std::uint8_t* p = picture.pixel(x, y);
            const int luma = 60 + 160 * (x - w / 4) / (w / 2);
            p[0] = static_cast<std::uint8_t>(luma), p[1] = static_cast<std::uint8_t>(luma * 9 / 10),
            p[2] = static_cast<std::uint8_t>(luma * 8 / 10), p[3] = 255;
        }
    return picture;
}

// Mean absolute difference of two pictures of one size, in levels per channel.
double meanDifference(const host::Image& a, const host::Image& b) {
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i) sum += std::abs(a.rgba[i] - b.rgba[i]);
    return a.rgba.empty() ? 0 : sum / static_cast<double>(a.rgba.size());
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
    const int bands = test::parameterIndex("Bands"), flow = test::parameterIndex("Flow");
    host::InputTexture input;
    ASSERT_TRUE(input.create(keyedPicture(32, 18)));
    host::HostFramebuffer output;
    ASSERT_TRUE(output.create(32, 18));
    // Flow 0 holds the bands still, so two frames differ only in what the parameters reach.
    const auto firstFrame = [&](host::PluginInstance& instance, float bandsValue) {
        EXPECT_TRUE(instance.instantiate(test::inProcessHost(), 32, 18));
        EXPECT_TRUE(instance.setParameter(bands, bandsValue));
        EXPECT_TRUE(instance.setParameter(flow, 0.0f));
        EXPECT_EQ(instance.processFrame(input, output), ffgl::FF_SUCCESS);
        return output.read();
    };
    host::PluginInstance other;
    const host::Image defaultBands = firstFrame(other, 5.0f);
    other.deinstantiate();
    host::PluginInstance instance;
    const host::Image before = firstFrame(instance, 12.5f);

    FXBase* fx = test::pluginObject<FXBase>(instance);
    ASSERT_EQ(fx->DeInitGL(), ffgl::FF_SUCCESS);
    EXPECT_EQ(fx->pipeline().fieldTargets().width(), 0);
    EXPECT_FALSE(fx->pipeline().fieldTargets().mask.allocated());
    const ffgl::FFGLViewportStruct viewport{0, 0, 32, 18};
    ASSERT_EQ(fx->InitGL(&viewport), ffgl::FF_SUCCESS);
    EXPECT_FLOAT_EQ(instance.parameter(bands), 12.5f);
    ASSERT_EQ(instance.processFrame(input, output), ffgl::FF_SUCCESS);
    EXPECT_EQ(fx->pipeline().fieldTargets().width(), 480);
    EXPECT_TRUE(fx->pipeline().fieldTargets().mask.allocated());
    // The rebuilt programs draw what the first ones drew, Bands 12.5 included: the bands of
    // another value, the default's, differ by far more (over the whole picture, of which the
    // person is a quarter).
    const host::Image after = output.read();
    EXPECT_LT(meanDifference(after, before), 1.0) << "levels per channel";
    EXPECT_GT(meanDifference(defaultBands, before), 5.0) << "levels per channel";
    EXPECT_EQ(test::drainGLErrors(), "");
}
