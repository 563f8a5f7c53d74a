// One Gold instance driven through plugMain frame by frame on the demo clock, the keyed fixture
// pictures the look tests show it, and picture comparisons.
#pragma once

#include "host/image.h"
#include "host/plugin_host.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orvo::test {

// FX_DEMO_CLOCK set for its lifetime, so the plugin's time is the host time (reproducible
// frames); the process-wide lookup is redone on entry and again on exit.
class DemoClock {
public:
    DemoClock();
    ~DemoClock();
    DemoClock(const DemoClock&) = delete;
    DemoClock& operator=(const DemoClock&) = delete;

private:
    ScopedEnv env_;
};

// A fresh Gold instance with its own input texture and host framebuffer. Each frame is 1/60 s
// after the one before, from `startTime` on, so two rigs fed alike draw alike.
class GoldRig {
public:
    GoldRig(int width, int height, double startTime = 2.0);
    GoldRig(const GoldRig&) = delete;
    GoldRig& operator=(const GoldRig&) = delete;

    // False (with a test failure) when the context, the instance or its textures are missing.
    bool ready() const { return ready_; }
    // Sets a parameter by name; option parameters take their label index.
    void set(const char* name, float value);
    // Shows the picture (premultiplied, top row first) for `frames` frames and returns the last output.
    host::Image show(const host::Image& picture, int frames = 1);
    host::PluginInstance& instance() { return instance_; }

private:
    DemoClock clock_;
    host::PluginInstance instance_;
    host::InputTexture input_;
    host::HostFramebuffer output_;
    double time_;
    bool ready_ = false;
};

// Base of the look suites: one instance lives through the whole suite, so each test's fresh
// instance takes every compiled program from the program cache instead of compiling the large
// effect text again.
class GoldSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

private:
    static std::unique_ptr<host::PluginInstance> keeper_;
};

// A keyed performer: an anti-aliased head and body in a transparent surround, lit from the
// upper left and striped so the relief has something to follow. Premultiplied, top row first;
// shiftX moves it right by that many pixels.
host::Image figurePicture(int width, int height, float shiftX = 0.0f);

// An opaque disc of one straight colour with an anti-aliased edge in a transparent surround.
host::Image discPicture(int width, int height, float centreX, float centreY, float radius, int r, int g, int b);

// Largest difference of any channel, and the mean over all channels, in 0..255 steps.
struct PictureDifference {
    int max = 0;
    double mean = 0.0;
};
PictureDifference compare(const host::Image& a, const host::Image& b);

// ORVO_TEST_OUTPUT_DIR/<folder>/<name>.png, the folder created. "" when it cannot be made.
std::string outputPath(const std::string& folder, const std::string& name);

// Writes a premultiplied picture laid over a grey checkerboard (opaque RGB), the way a host
// would show it on a layer below, each pixel drawn scale x scale; returns the path written or "".
std::string writePreview(const std::string& folder, const std::string& name, const host::Image& premultiplied,
                         int scale = 4);

}  // namespace orvo::test
