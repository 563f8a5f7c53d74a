/*
 * Drives the in-process plugin one frame at a time on the demo clock, builds the anti-aliased
 * premultiplied fixture pictures the look tests feed it, and measures and saves what comes back.
 * GoldRig brings up the GL context, an instance, an input texture and a framebuffer in that order,
 * then steps time by a fixed 1/60 s per frame. GoldSuite keeps a small instance alive across a
 * suite. The picture helpers share one pattern: each pixel centre gets a signed distance to the
 * shape's edge, that distance becomes coverage, and colour is multiplied by the coverage before
 * rounding to bytes.
 */
#include "support/gold_rig.h"

#include "ffgl/plugin_clock.h"
#include "host/image_io.h"
#include "support/gl_test_context.h"
#include "support/in_process_plugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace orvo::test {

// The variable is set before the lookup is reset, so the next lookup sees it. clock_ is GoldRig's
// first member, so this runs before the instance is built, and the destructor runs after the
// instance is destroyed.
DemoClock::DemoClock() {
    env_.set("FX_DEMO_CLOCK", "1");
    orvo::testing::resetDemoClockLookup();
}

// The body runs before env_ is destroyed, so the variable is still set at the moment of this
// reset.
DemoClock::~DemoClock() { orvo::testing::resetDemoClockLookup(); }

// The && chain stops at the first step that fails, so later parts are never created. For example,
// with no GL context no instance is made and ready_ is false.
GoldRig::GoldRig(int width, int height, double startTime) : time_(startTime) {
    ready_ = ensureGLContext() && instance_.instantiate(inProcessHost(), width, height) &&
             input_.create(host::Image(width, height)) && output_.create(width, height);
    EXPECT_TRUE(ready_) << "Gold instance of " << width << " x " << height;
}

void GoldRig::set(const char* name, float value) {
    EXPECT_TRUE(instance_.setParameter(parameterIndex(name), value)) << name;
}

// time_ is applied before it advances. A rig from startTime 2.0 shown 3 frames draws at 2.0,
// 2.0167 and 2.0333 and leaves time_ at 2.05 for the next call. Only the last frame's output is
// read back.
host::Image GoldRig::show(const host::Image& picture, int frames) {
    EXPECT_TRUE(input_.update(picture));
    for (int i = 0; i < frames; ++i) {
        instance_.setTime(time_);
        time_ += 1.0 / 60.0;
        EXPECT_EQ(instance_.processFrame(input_, output_), ffgl::FF_SUCCESS);
    }
    return output_.read();
}

std::unique_ptr<host::PluginInstance> GoldSuite::keeper_;

// Without a GL context nothing is kept, and a failed instantiation drops the instance rather than
// keeping it.
void GoldSuite::SetUpTestSuite() {
    if (!ensureGLContext()) return;
    keeper_ = std::make_unique<host::PluginInstance>();
    if (!keeper_->instantiate(inProcessHost(), 16, 16)) keeper_.reset();
}

void GoldSuite::TearDownTestSuite() { keeper_.reset(); }

namespace {

float clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

// Clamps before scaling and rounds to nearest. So 0.5 gives lround(127.5) = 128, and values
// outside 0..1 give 0 or 255.
std::uint8_t byteOf(float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0f)); }

// Colour is multiplied by alpha in float and only then rounded, which keeps it premultiplied. For
// example, shade 0.85 at alpha 0.5 stores 108 with alpha 128.
void putPremultiplied(host::Image& image, int x, int y, const float straight[3], float alpha) {
    std::uint8_t* p = image.pixel(x, y);
    for (int k = 0; k < 3; ++k) p[k] = byteOf(straight[k] * alpha);
    p[3] = byteOf(alpha);
}

// Coverage of a pixel whose centre lies `distance` pixels inside a shape's edge.
float edgeCoverage(float distance) { return clamp01(distance + 0.5f); }

}  // namespace

// Each pixel centre gets a signed distance in pixels to the head circle and an approximate one to
// the body ellipse (its normalised distance scaled by 0.22h). The larger of the two gives the
// union of both shapes. At height 100 the head has radius 16 centred 27 rows down, and the body
// ellipse, centred at 95 with half-height 50, runs off the bottom edge.
host::Image figurePicture(int width, int height, float shiftX) {
    host::Image image(width, height);
    const float h = static_cast<float>(height);
    const float cx = width * 0.5f + shiftX;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            // Head: a circle; body: an ellipse below it, both measured in picture heights.
            const float headR = 0.16f * h, headX = px - cx, headY = py - 0.27f * h;
            const float head = headR - std::sqrt(headX * headX + headY * headY);
            const float bodyX = (px - cx) / (0.26f * h), bodyY = (py - 0.95f * h) / (0.5f * h);
            const float body = (1.0f - std::sqrt(bodyX * bodyX + bodyY * bodyY)) * 0.22f * h;
            const float alpha = edgeCoverage(std::max(head, body));
            // Pixels wholly outside both shapes are left as the Image constructor made them.
            if (alpha <= 0.0f) continue;
            // Light from the upper left falling off across the figure, with soft diagonal stripes.
            const float light = clamp01(1.0f - 0.9f * ((px - cx) / h + (py / h - 0.2f)) * 0.8f);
            const float stripes = 0.5f + 0.5f * std::sin((px + py * 0.6f) * 0.45f);
            // shade stays within 0.25..0.85, with the stripes modulating at most a quarter of the
            // lit part. The stripe phase advances 0.45 per pixel in x, a period of about 14
            // pixels.
            const float shade = 0.25f + 0.6f * light * (0.75f + 0.25f * stripes);
            const float straight[3] = {shade * 1.0f, shade * 0.82f, shade * 0.68f};
            putPremultiplied(image, x, y, straight, alpha);
        }
    return image;
}

// The colour is converted to straight 0..1 once, and only the coverage varies by pixel. For
// example, a pixel centre lying exactly on the radius gets alpha 0.5.
host::Image discPicture(int width, int height, float centreX, float centreY, float radius, int r, int g, int b) {
    host::Image image(width, height);
    const float straight[3] = {r / 255.0f, g / 255.0f, b / 255.0f};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float dx = x + 0.5f - centreX, dy = y + 0.5f - centreY;
            const float alpha = edgeCoverage(radius - std::sqrt(dx * dx + dy * dy));
            if (alpha > 0.0f) putPremultiplied(image, x, y, straight, alpha);
        }
    return image;
}

// A size mismatch reports the worst possible difference, so any tolerance check fails as well.
// Bytes are promoted to int before subtracting, and the mean includes the alpha channel. An empty
// pair compares as identical.
PictureDifference compare(const host::Image& a, const host::Image& b) {
    PictureDifference d;
    if (a.width != b.width || a.height != b.height) {
        ADD_FAILURE() << "pictures of " << a.width << " x " << a.height << " and " << b.width << " x " << b.height;
        d.max = 255;
        d.mean = 255.0;
        return d;
    }
    double sum = 0.0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        const int diff = std::abs(a.rgba[i] - b.rgba[i]);
        d.max = std::max(d.max, diff);
        sum += diff;
    }
    d.mean = a.rgba.empty() ? 0.0 : sum / static_cast<double>(a.rgba.size());
    return d;
}

// create_directories with an error_code does not throw, and a folder that already exists is not an
// error.
std::string outputPath(const std::string& folder, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(ORVO_TEST_OUTPUT_DIR) / folder;
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) return "";
    return (dir / (name + ".png")).string();
}

// Each shown pixel takes its source pixel by integer division (nearest neighbour) and composites
// it over grey as p + g(255 - a)/255. Checker squares are 4 source pixels wide and alternate 96
// and 64. A transparent pixel shows plain 96 or 64, and an opaque one shows its own colour.
std::string writePreview(const std::string& folder, const std::string& name, const host::Image& premultiplied,
                         int scale) {
    host::Image shown(premultiplied.width * scale, premultiplied.height * scale);
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            const std::uint8_t* p = premultiplied.pixel(x / scale, y / scale);
            const int checker = ((x / (4 * scale) + y / (4 * scale)) % 2) ? 96 : 64;
            std::uint8_t* q = shown.pixel(x, y);
            // min caps sums above 255, which colour above its alpha could produce.
            for (int k = 0; k < 3; ++k) q[k] = static_cast<std::uint8_t>(std::min(255, p[k] + checker * (255 - p[3]) / 255));
            q[3] = 255;
        }
    const std::string path = outputPath(folder, name);
    std::string error;
    if (path.empty() || !host::writePng(path, shown, false, &error)) return "";
    return path;
}

}  // namespace orvo::test
