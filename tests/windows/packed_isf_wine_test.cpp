// ISF files of the public collection packed by orvo-fx into the Windows template, as a Windows
// host meets them: a filter that is an effect of one input, a generator that is a source of none
// and a transition that is a mixer of two with progress first, each loaded with LoadLibrary and
// drawing the picture its formula gives.
#include "dll_fixture.h"
#include "windows_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using namespace orvo;
using namespace ffgl;

#if defined(ORVO_PACKED_DLLS)

bool loadIsf(const wchar_t* file, wintest::LoadedDll* loaded) {
    if (!loaded->session.open(wintest::toUtf8(wintest::executableFolder() + file))) {
        ADD_FAILURE() << "cannot load or initialise the module: " << loaded->session.error();
        return false;
    }
    loaded->host = loaded->session.host();
    loaded->info = loaded->session.info();
    return true;
}

// An opaque picture: red rises left to right, green bottom to top, blue is `blue` (top row first).
host::Image rampPicture(int width, int height, int blue) {
    host::Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x * 255 / (width - 1));
            p[1] = static_cast<std::uint8_t>((height - 1 - y) * 255 / (height - 1));
            p[2] = static_cast<std::uint8_t>(blue);
            p[3] = 255;
        }
    return image;
}

struct Drawn {
    host::Image frame;
    bool ok = false;
};

// One frame of a fresh instance with these pictures and raw parameter values.
Drawn draw(const wintest::LoadedDll& loaded, const std::vector<const host::Image*>& pictures,
           const std::vector<std::pair<const char*, float>>& sets, int width, int height) {
    Drawn out;
    host::PluginInstance instance;
    if (!instance.instantiate(loaded.host, width, height)) return out;
    for (const auto& [name, value] : sets) {
        const host::ParameterInfo* p = loaded.info.findParameter(name);
        if (!p || !instance.setParameter(p->index, value)) return out;
    }
    host::InputTexture textures[2];
    std::vector<const host::InputTexture*> handed;
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (!textures[i].create(*pictures[i])) return out;
        handed.push_back(&textures[i]);
    }
    host::HostFramebuffer output;
    if (!output.create(width, height)) return out;
    output.clear(0, 0, 1, 1);
    out.ok = instance.setTime(0.0) && instance.processFrame(handed, output) == FF_SUCCESS;
    out.frame = output.read();
    instance.deinstantiate();
    return out;
}

TEST(PackedIsfDll, AFilterAGeneratorAndATransitionDrawTheirFormulas) {
    ASSERT_NE(wintest::mainContext(), nullptr);
    static wintest::LoadedDll filter, generator, transition;  // loaded to the end of the process
    ASSERT_TRUE(loadIsf(L"IsfColorInvert.dll", &filter));
    ASSERT_TRUE(loadIsf(L"IsfCheckerboard.dll", &generator));
    ASSERT_TRUE(loadIsf(L"IsfWipeRight.dll", &transition));
    EXPECT_EQ(filter.info.name, "Color Invert");
    EXPECT_EQ(filter.info.pluginType, FF_EFFECT);
    EXPECT_EQ(filter.info.maxInputs, 1u);
    EXPECT_EQ(generator.info.name, "Checkerboard");
    EXPECT_EQ(generator.info.pluginType, FF_SOURCE);
    EXPECT_EQ(generator.info.maxInputs, 0u);
    EXPECT_EQ(transition.info.name, "Wipe Right");
    EXPECT_EQ(transition.info.pluginType, FF_MIXER);
    EXPECT_EQ(transition.info.minInputs, 2u);
    ASSERT_FALSE(transition.info.parameters.empty());
    EXPECT_EQ(transition.info.parameters[0].name, "progress");

    constexpr int kWidth = 32, kHeight = 16;
    const host::Image start = rampPicture(kWidth, kHeight, 40), end = rampPicture(kWidth, kHeight, 220);
    const Drawn inverted = draw(filter, {&start}, {}, kWidth, kHeight);
    const Drawn squares = draw(generator, {}, {}, kWidth, kHeight);
    const Drawn wiped = draw(transition, {&start, &end}, {{"progress", 0.5f}}, kWidth, kHeight);
    ASSERT_TRUE(inverted.ok && squares.ok && wiped.ok);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* in = start.pixel(x, y);
            const std::uint8_t* out = inverted.frame.pixel(x, y);
            for (int c = 0; c < 3; ++c) ASSERT_NEAR(out[c], 255 - in[c], 1) << "inverted at " << x << "," << y;
            ASSERT_EQ(out[3], 255);
            // Squares a quarter of the width: white where exactly one of the column and the
            // (bottom-up) row of squares is odd.
            const int glY = kHeight - 1 - y;
            const bool white = ((x / 8) % 2 == 0) != ((glY / 8) % 2 == 0);
            ASSERT_EQ(squares.frame.pixel(x, y)[0], white ? 255 : 0) << "square at " << x << "," << y;
            // The left half is already the end picture.
            const std::uint8_t* want = x < kWidth / 2 ? end.pixel(x, y) : start.pixel(x, y);
            for (int c = 0; c < 4; ++c) ASSERT_NEAR(wiped.frame.pixel(x, y)[c], want[c], 1) << "wipe at " << x << "," << y;
        }
    EXPECT_EQ(wintest::glErrors(), "");
}

#else

TEST(PackedIsfDll, AFilterAGeneratorAndATransitionDrawTheirFormulas) {
    GTEST_SKIP() << "no packed DLLs: configure with -DORVO_FX_TOOL=<the Linux build's orvo-fx>";
}

#endif

}  // namespace
