// ISF files from the public collection, packed by orvo-fx into plugin modules and driven through
// plugMain: each picture compared pixel by pixel with the file's formula worked out on the CPU,
// within 1/255. The input pictures are partly transparent, so the straight colour ISF files work
// in and the premultiplied colour of FFGL are converted at both edges; a filter is an effect, a
// generator a source with no input, a transition a mixer of two with progress first.
#include "host/image.h"
#include "host/image_io.h"
#include "host/plugin_host.h"
#include "support/gl_test_context.h"
#include "support/loaded_module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace orvo {
namespace {

using ffgl::FF_SUCCESS;

constexpr int kWidth = 32, kHeight = 16;

struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;
};

// A test picture, straight RGBA8: varied colours in every channel, opaque in the lower half (of
// GL's rows), alpha 0.8 and 0.6 above. Which 0 or 1 gives the start or end picture.
std::array<int, 4> straightTexel(int x, int y, int which) {
    auto channel = [&](int k) { return (37 + 11 * x + 29 * y * (k + 1) + 61 * k + 97 * which) % 256; };
    const int alpha = y < kHeight / 2 ? 255 : y < kHeight * 3 / 4 ? 204 : 153;
    return {channel(0), channel(1), channel(2), alpha};
}

// The picture as a host hands it: premultiplied bytes, top row first.
host::Image hostPicture(int which) {
    host::Image image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::array<int, 4> s = straightTexel(x, y, which);
            std::uint8_t* p = image.pixel(x, kHeight - 1 - y);
            for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::lround(s[c] * s[3] / 255.0));
            p[3] = static_cast<std::uint8_t>(s[3]);
        }
    return image;
}

// What an ISF file reads at GL texel (x, y): the host's premultiplied bytes made straight again.
Rgba seen(int x, int y, int which) {
    const host::Image picture = hostPicture(which);
    const std::uint8_t* p = picture.pixel(std::clamp(x, 0, kWidth - 1), kHeight - 1 - std::clamp(y, 0, kHeight - 1));
    const double a = p[3] / 255.0;
    if (a <= 1e-4) return {};
    return {std::min(1.0, p[0] / 255.0 / a), std::min(1.0, p[1] / 255.0 / a), std::min(1.0, p[2] / 255.0 / a), a};
}

double smoothstep(double a, double b, double x) {
    const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

Rgba mix(const Rgba& p, const Rgba& q, double t) {
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
}

// True when v * n lies within a hair of a whole number: a floor there may go either way.
bool nearStep(double v, double n) { return std::abs(v * n - std::round(v * n)) < 1e-3; }

struct IsfPictureCase {
    const char* label;
    const char* module;  // the packed module's file name
    std::uint32_t pluginType;
    std::vector<std::pair<const char*, float>> sets;
    // The straight colour the file writes at GL pixel (x, y); nullopt where the formula has a step
    // a rounding could put on either side.
    std::function<std::optional<Rgba>(int x, int y)> expected;
};

const std::vector<IsfPictureCase>& pictureCases() {
    static const std::vector<IsfPictureCase> cases = {
        {"ColorInvert", "color_invert", ffgl::FF_EFFECT, {},
         [](int x, int y) -> std::optional<Rgba> {
             const Rgba s = seen(x, y, 0);
             return Rgba{1 - s.r, 1 - s.g, 1 - s.b, s.a};
         }},
        {"RgbInvert", "rgb_invert", ffgl::FF_EFFECT, {{"g", 0}, {"a", 1}},
         [](int x, int y) -> std::optional<Rgba> {
             const Rgba s = seen(x, y, 0);
             return Rgba{1 - s.r, s.g, 1 - s.b, 1 - s.a};
         }},
        {"FlipH", "flip_h", ffgl::FF_EFFECT, {},
         [](int x, int y) -> std::optional<Rgba> { return seen(kWidth - 1 - x, y, 0); }},
        {"FlipV", "flip_v", ffgl::FF_EFFECT, {},
         [](int x, int y) -> std::optional<Rgba> { return seen(x, kHeight - 1 - y, 0); }},
        {"Mirror", "mirror", ffgl::FF_EFFECT, {{"vertical", 1}},
         [](int x, int y) -> std::optional<Rgba> {
             return seen(x >= kWidth / 2 ? kWidth - 1 - x : x, y >= kHeight / 2 ? kHeight - 1 - y : y, 0);
         }},
        {"ColorMonochrome", "color_monochrome", ffgl::FF_EFFECT, {},
         [](int x, int y) -> std::optional<Rgba> {
             const Rgba s = seen(x, y, 0), colour{0.6, 0.45, 0.3, 1.0};
             const double luminance = 0.2126 * s.r + 0.7152 * s.g + 0.0722 * s.b;
             return luminance >= 0.5 ? mix(colour, Rgba{1, 1, 1, s.a}, (luminance - 0.5) * 2.0)
                                     : mix(Rgba{0, 0, 0, s.a}, colour, luminance * 2.0);
         }},
        {"MaximumComponent", "maximum_component", ffgl::FF_EFFECT, {},
         [](int x, int y) -> std::optional<Rgba> {
             const Rgba s = seen(x, y, 0);
             const double m = std::max({s.r, s.g, s.b});
             return Rgba{m, m, m, s.a};
         }},
        {"SetAlpha", "set_alpha", ffgl::FF_EFFECT, {{"newAlpha", 0.3f}},
         [](int x, int y) -> std::optional<Rgba> {
             const Rgba s = seen(x, y, 0);
             return Rgba{s.r, s.g, s.b, 0.3};
         }},
        {"ApplyAlpha", "apply_alpha", ffgl::FF_EFFECT, {},
         [](int x, int y) -> std::optional<Rgba> {
             const Rgba s = seen(x, y, 0);
             return Rgba{s.r * s.a, s.g * s.a, s.b * s.a, 1.0};
         }},
        {"GammaCorrection", "gamma_correction", ffgl::FF_EFFECT, {{"gamma", 0.75f}},
         [](int x, int y) -> std::optional<Rgba> {
             const Rgba s = seen(x, y, 0);  // gamma 0.75 is an exponent of 3
             return Rgba{std::cbrt(s.r), std::cbrt(s.g), std::cbrt(s.b), s.a};
         }},
        {"SepiaTone", "sepia_tone", ffgl::FF_EFFECT, {{"contrast", 1.1f}},
         [](int x, int y) -> std::optional<Rgba> {
             const Rgba s = seen(x, y, 0);
             const double sepiaMix = 0.3 * s.r + 0.59 * s.g + 0.11 * s.b;
             Rgba sepia = mix(Rgba{0.2, 0.05, 0.0, 1.0}, Rgba{1.0, 0.9, 0.5, 1.0}, sepiaMix);
             auto curve = [](double v) { return (2.0 * (std::min(1.0, v) + 0.05 - 0.5)) * 1.1 / 2.0 + 0.5; };
             return Rgba{curve(sepia.r), curve(sepia.g), curve(sepia.b), s.a};
         }},
        {"ColorPosterize", "color_posterize", ffgl::FF_EFFECT, {{"levels", 8}},
         [](int x, int y) -> std::optional<Rgba> {
             const Rgba s = seen(x, y, 0);
             if (nearStep(s.r, 8) || nearStep(s.g, 8) || nearStep(s.b, 8)) return std::nullopt;
             return Rgba{std::floor(s.r * 8) / 7, std::floor(s.g * 8) / 7, std::floor(s.b * 8) / 7, s.a};
         }},
        {"SolidColor", "solid_color", ffgl::FF_SOURCE, {{"Color_alpha", 0.5f}},
         [](int, int) -> std::optional<Rgba> { return Rgba{1, 0, 0, 0.5}; }},
        {"Checkerboard", "checkerboard", ffgl::FF_SOURCE, {},
         [](int x, int y) -> std::optional<Rgba> {
             // Squares a quarter of the width wide, white where exactly one of x and y is in an odd square.
             const double size = 0.25 * kWidth;
             const double mx = std::fmod((x + 0.5) / size, 2.0), my = std::fmod((y + 0.5) / size, 2.0);
             const bool first = (mx < 1.0 && my > 1.0) || (mx > 1.0 && my < 1.0);
             return first ? Rgba{1, 1, 1, 1} : Rgba{0, 0, 0, 1};
         }},
        {"WipeRight", "wipe_right", ffgl::FF_MIXER, {{"progress", 0.5f}},
         [](int x, int y) -> std::optional<Rgba> { return (x + 0.5) / kWidth <= 0.5 ? seen(x, y, 1) : seen(x, y, 0); }},
        {"WipeDown", "wipe_down", ffgl::FF_MIXER, {{"progress", 0.25f}},
         [](int x, int y) -> std::optional<Rgba> {
             return 1.0 - (y + 0.5) / kHeight <= 0.25 ? seen(x, y, 1) : seen(x, y, 0);
         }},
        {"FadeColor", "fade_color", ffgl::FF_MIXER, {{"progress", 0.3f}, {"colorPhase", 0.25f}},
         [](int x, int y) -> std::optional<Rgba> {
             const Rgba colour{0, 0, 0, 1}, from = seen(x, y, 0), to = seen(x, y, 1);
             return mix(mix(colour, from, smoothstep(0.75, 0.0, 0.3)), mix(colour, to, smoothstep(0.25, 1.0, 0.3)), 0.3);
         }},
    };
    return cases;
}

std::string modulePath(const char* module) { return std::string(ORVO_PACKED_ISF_DIR) + "/" + module + ".so"; }

// Straight colour to the premultiplied bytes a plugin writes.
std::array<int, 4> premultipliedBytes(const Rgba& c) {
    const double a = std::clamp(c.a, 0.0, 1.0);
    auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    return {byte(std::clamp(c.r, 0.0, 1.0) * a), byte(std::clamp(c.g, 0.0, 1.0) * a), byte(std::clamp(c.b, 0.0, 1.0) * a),
            byte(a)};
}

void PrintTo(const IsfPictureCase& c, std::ostream* os) { *os << c.label << " (" << c.module << ")"; }

class IsfPicture : public ::testing::TestWithParam<IsfPictureCase> {};

TEST_P(IsfPicture, MatchesItsFormulaWithinOneStep) {
    const IsfPictureCase& c = GetParam();
    const test::LoadedModule* loaded = test::loadedModule(modulePath(c.module));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->info.pluginType, c.pluginType);
    const unsigned inputs = c.pluginType == ffgl::FF_SOURCE ? 0 : c.pluginType == ffgl::FF_MIXER ? 2 : 1;
    EXPECT_EQ(loaded->info.minInputs, inputs);
    EXPECT_EQ(loaded->info.maxInputs, inputs);
    if (c.pluginType == ffgl::FF_MIXER) {
        ASSERT_FALSE(loaded->info.parameters.empty());
        EXPECT_EQ(loaded->info.parameters[0].name, "progress") << "a transition's progress comes first";
    }

    host::PluginInstance instance;
    ASSERT_TRUE(instance.instantiate(loaded->host, kWidth, kHeight));
    for (const auto& [name, value] : c.sets)
        ASSERT_TRUE(instance.setParameter(test::moduleParameter(*loaded, name), value)) << name;
    host::InputTexture pictures[2];
    std::vector<const host::InputTexture*> handed;
    for (unsigned i = 0; i < inputs; ++i) {
        ASSERT_TRUE(pictures[i].create(hostPicture(static_cast<int>(i))));
        handed.push_back(&pictures[i]);
    }
    host::HostFramebuffer output;
    ASSERT_TRUE(output.create(kWidth, kHeight));
    ASSERT_TRUE(instance.setTime(0.0));
    ASSERT_EQ(instance.processFrame(handed, output), FF_SUCCESS);
    const host::Image frame = output.read();
    EXPECT_EQ(test::drainGLErrors(), "");

    int compared = 0, wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::optional<Rgba> expected = c.expected(x, y);
            if (!expected) continue;
            ++compared;
            const std::array<int, 4> want = premultipliedBytes(*expected);
            const std::uint8_t* got = frame.pixel(x, kHeight - 1 - y);
            for (int k = 0; k < 4; ++k)
                if (std::abs(got[k] - want[k]) > 1 && wrong++ < 4)
                    ADD_FAILURE() << c.label << " at (" << x << ", " << y << ") channel " << k << ": " << int(got[k])
                                  << ", the formula says " << want[k];
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(compared, kWidth * kHeight * 3 / 4) << "too few pixels away from a step to compare";
    EXPECT_TRUE(instance.deinstantiate());
}

INSTANTIATE_TEST_SUITE_P(CollectionFiles, IsfPicture, ::testing::ValuesIn(pictureCases()),
                         [](const auto& info) { return std::string(info.param.label); });

// Cursor imports cursor.png: packed, the module carries the picture and draws it from there. At
// 128 x 125 the cursor's corner falls on a whole pixel, so every pixel reads one texel of it.
TEST(IsfModule, ImportedPicturesTravelInsideTheModule) {
    const test::LoadedModule* loaded = test::loadedModule(modulePath("cursor"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->info.pluginType, ffgl::FF_SOURCE);
    host::Image cursor;
    std::string error;
    ASSERT_TRUE(host::readPng(std::string(ORVO_TEST_DATA_DIR) + "/isf-files/cursor.png", &cursor, &error)) << error;
    ASSERT_EQ(cursor.width, 64);
    ASSERT_EQ(cursor.height, 105);

    constexpr int kOutWidth = 128, kOutHeight = 125, kLeft = 32, kBottom = 10;
    host::PluginInstance instance;
    ASSERT_TRUE(instance.instantiate(loaded->host, kOutWidth, kOutHeight));
    host::HostFramebuffer output;
    ASSERT_TRUE(output.create(kOutWidth, kOutHeight));
    output.clear(0, 0, 1, 1);
    ASSERT_EQ(instance.processFrame(std::vector<const host::InputTexture*>{}, output), FF_SUCCESS);
    const host::Image frame = output.read();
    int wrong = 0;
    for (int y = 0; y < kOutHeight; ++y)
        for (int x = 0; x < kOutWidth; ++x) {
            const bool inside = x >= kLeft && x < kLeft + 64 && y >= kBottom && y < kBottom + 105;
            Rgba want;  // the background, transparent
            if (inside) {
                const std::uint8_t* c = cursor.pixel(x - kLeft, 104 - (y - kBottom));  // the PNG's rows run down
                want = {c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, c[3] / 255.0};
            }
            const std::array<int, 4> bytes = premultipliedBytes(want);
            const std::uint8_t* got = frame.pixel(x, kOutHeight - 1 - y);
            for (int k = 0; k < 4; ++k)
                if (std::abs(got[k] - bytes[k]) > 1 && wrong++ < 4)
                    ADD_FAILURE() << "at (" << x << ", " << y << ") channel " << k << ": " << int(got[k])
                                  << ", the cursor says " << bytes[k];
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(instance.deinstantiate());
}

// A host that hands a transition one picture, or a filter none, gets a refused frame and its
// framebuffer untouched.
TEST(IsfModule, TooFewPicturesAreRefused) {
    for (const char* module : {"wipe_right", "color_invert"}) {
        const test::LoadedModule* loaded = test::loadedModule(modulePath(module));
        ASSERT_NE(loaded, nullptr);
        host::PluginInstance instance;
        ASSERT_TRUE(instance.instantiate(loaded->host, kWidth, kHeight));
        host::InputTexture picture;
        host::HostFramebuffer output;
        ASSERT_TRUE(picture.create(hostPicture(0)) && output.create(kWidth, kHeight));
        output.clear(0.25f, 0.5f, 0.75f, 1.0f);
        const std::vector<const host::InputTexture*> tooFew =
            std::string(module) == "wipe_right" ? std::vector<const host::InputTexture*>{&picture}
                                                : std::vector<const host::InputTexture*>{};
        EXPECT_NE(instance.processFrame(tooFew, output), FF_SUCCESS) << module;
        const host::Image frame = output.read();
        EXPECT_EQ(frame.pixel(3, 3)[0], 64) << module;
        EXPECT_EQ(frame.pixel(3, 3)[2], 191) << module;
        EXPECT_EQ(test::drainGLErrors(), "");
        EXPECT_TRUE(instance.deinstantiate());
    }
}

}  // namespace
}  // namespace orvo
