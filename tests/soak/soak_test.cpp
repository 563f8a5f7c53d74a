// Ten thousand frames of one instance while the host changes its parameters, its output size and
// its input picture at random (seeded): no GL error, every pixel valid premultiplied colour, and
// after warm-up neither the GL objects nor the heap grow.
#include "ffgl/gl_loader.h"
#include "support/gl_object_ledger.h"
#include "support/gl_test_context.h"
#include "support/host_rig.h"
#include "support/in_process_plugin.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace orvo;

namespace {

// Frames and seed can be raised for a longer run: ORVO_SOAK_FRAMES, ORVO_SOAK_SEED.
long envOr(const char* name, long fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::strtol(value, nullptr, 10) : fallback;
}

// Bytes the process has taken from the heap, small blocks and mapped ones together.
long heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>(info.uordblks + info.hblkhd);
}

// How far the heap's floor rose: the lowest of the last three checks against the lowest of the
// two checks after warm-up (the driver's caches still fill during the first block). A leak raises
// every later check; the driver's passing allocations (a shader job queued, a buffer in flight)
// lift a single check now and then and are gone by the next.
long heapGrowth(const std::vector<long>& heapAtChecks) {
    if (heapAtChecks.size() < 2) return 0;
    const auto after = heapAtChecks.begin() + 1;
    const auto baselineEnd = after + std::min<long>(2, heapAtChecks.end() - after);
    const auto endWindow = heapAtChecks.end() - std::min<long>(3, heapAtChecks.end() - after);
    return *std::min_element(endWindow, heapAtChecks.end()) - *std::min_element(after, baselineEnd);
}

class Soak {
public:
    explicit Soak(unsigned seed) : random_(seed) {}

    bool start() {
        if (!rig_.create(96, 4)) return false;
        return test::inProcessHost().readInfo(&info_);
    }

    // One frame after the random changes a host makes between frames.
    void changeSomething() {
        if (episodeFrames_ > 0 && --episodeFrames_ == 0) setOutput(thinSize());
        if (chance(6)) setRandomParameter();
        if (chance(30)) setOutput(chance(20) ? startEpisode() : thinSize());
        if (chance(30)) setInput();
        if (chance(50)) toggleDebris();
    }

    // The same settings and sizes every time, every feature on, so the objects held are comparable.
    void settle() {
        episodeFrames_ = 0;
        for (const host::ParameterInfo& p : info_.parameters) rig_.instance.setParameter(p.index, p.defaultValue);
        setOutput({96, 4});
        rig_.resizeInput(96, 4, 96, 4);
        rig_.set("Render_Scale", 3.0f);
        rig_.set("Motion_Mode", 1.0f);
        rig_.set("Material", 0.0f);
        frame();
        frame();
        rig_.set("Material", 1.0f);
        frame();
        frame();
    }

    // Draws and checks one frame; false once anything is wrong (the test has failed then).
    bool frame() {
        ++frames_;
        const ffgl::FFResult result = rig_.frame();
        EXPECT_EQ(result, ffgl::FF_SUCCESS) << where();
        const std::string errors = test::drainGLErrors();
        EXPECT_EQ(errors, "") << where();
        const int invalid = test::invalidPremultipliedPixels(rig_.output.read());
        EXPECT_EQ(invalid, 0) << where() << ": pixels with colour above alpha";
        return result == ffgl::FF_SUCCESS && errors.empty() && invalid == 0;
    }

    long frames() const { return frames_; }
    void release() { rig_.release(); }

private:
    struct Size {
        int width, height;
    };

    bool chance(int oneIn) { return std::uniform_int_distribution<int>(0, oneIn - 1)(random_) == 0; }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // At least 24 times wider than high: the 480-texel field stays 16 to 20 rows high.
    Size thinSize() {
        const int width = between(48, 128);
        return {width, between(2, width / 24)};
    }
    // A 16:9 output (the full field height of 270 rows) for a few frames.
    Size startEpisode() {
        episodeFrames_ = 2;
        const int width = between(48, 96);
        return {width, (width * 9 + 8) / 16};
    }
    void setOutput(Size size) {
        output_ = size;
        EXPECT_TRUE(rig_.resizeOutput(size.width, size.height));
    }
    void setInput() {
        const int width = between(16, 128), height = between(2, 24);
        EXPECT_TRUE(rig_.resizeInput(width, height, width + between(0, 8), height + between(0, 8)));
    }
    void setRandomParameter() {
        const host::ParameterInfo& p = info_.parameters[between(0, static_cast<int>(info_.parameters.size()) - 1)];
        float value;
        if (p.isOption()) {
            value = static_cast<float>(between(0, static_cast<int>(p.optionLabels.size()) - 1));
        } else if (chance(10)) {
            value = chance(2) ? p.minimum : p.maximum;
        } else {
            value = std::uniform_real_distribution<float>(p.minimum, p.maximum)(random_);
        }
        rig_.instance.setParameter(p.index, value);
    }
    void toggleDebris() {
        debrisOn_ = !debrisOn_;
        rig_.set("Material", debrisOn_ ? static_cast<float>(between(1, 11)) : 0.0f);
        if (debrisOn_) rig_.set("Debris", std::uniform_real_distribution<float>(0.05f, 1.0f)(random_));
    }
    std::string where() const {
        return "frame " + std::to_string(frames_) + " at " + std::to_string(output_.width) + "x" +
               std::to_string(output_.height);
    }

    std::mt19937 random_;
    test::HostRig rig_;
    host::PluginInfo info_;
    Size output_{96, 4};
    int episodeFrames_ = 0;
    bool debrisOn_ = false;
    long frames_ = 0;
};

TEST(Soak, TenThousandFramesWhileTheHostChangesSizesAndParametersAtRandom) {
    const long frames = envOr("ORVO_SOAK_FRAMES", 10000);
    const unsigned seed = static_cast<unsigned>(envOr("ORVO_SOAK_SEED", 20261213));
    const long checkEvery = std::max(1L, frames / 10);  // ten blocks, each ending in a comparable state
    ASSERT_TRUE(test::ensureGLContext());
    ASSERT_TRUE(ensureGLEntryPoints());
    const test::GLObjectCensus before = test::takeGLObjectCensus();
    const auto started = std::chrono::steady_clock::now();

    Soak soak(seed);
    ASSERT_TRUE(soak.start());
    // Measured after the first block of frames has allocated every GL object it will.
    test::GLObjectCensus warm;
    std::vector<long> heapAtChecks;
    std::string heapTrend;
    for (long block = 1; block * checkEvery <= frames; ++block) {
        for (long i = 0; i < checkEvery; ++i) {
            soak.changeSomething();
            ASSERT_TRUE(soak.frame()) << "seed " << seed;
        }
        soak.settle();
        const test::GLObjectCensus census = test::takeGLObjectCensus();
        const long heap = heapInUse();
        heapTrend += (heapTrend.empty() ? "" : " ") + std::to_string(heap / 1024);
        heapAtChecks.push_back(heap);
        if (block == 1) {
            warm = census;
            continue;
        }
        EXPECT_EQ(census.differenceFrom(warm), "") << "GL objects after " << soak.frames() << " frames";
    }
    const long growth = heapGrowth(heapAtChecks);
    // The driver keeps small caches of its own (shader variants, sampler states); a leak of 210
    // bytes a frame would pass this over the five thousand frames between the two windows.
    EXPECT_LT(growth, 1L << 20) << "heap growth after warm-up, bytes (KiB in use at each check: " << heapTrend << ")";
    soak.release();
    EXPECT_EQ(test::takeGLObjectCensus().differenceFrom(before), "") << "after deinstantiation";

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    RecordProperty("frames", static_cast<int>(soak.frames()));
    RecordProperty("gl_objects", warm.total());
    std::printf("soak: %ld frames (seed %u) in %.1f s; %d GL objects held (%s); heap growth after warm-up %ld bytes (KiB in use at each check: %s)\n",
                soak.frames(), seed, seconds, warm.total(), warm.describe().c_str(), growth, heapTrend.c_str());
}

}  // namespace
