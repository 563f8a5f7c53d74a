// Effects packed by orvo-fx into the Windows template, as a Windows host meets them: two packed
// DLLs loaded with LoadLibrary side by side in one process, each with its own name, ID and
// parameters, each drawing its own picture of the performer.
#include "dll_fixture.h"
#include "windows_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using namespace orvo;
using namespace ffgl;

#if defined(ORVO_PACKED_DLLS)

struct Packed {
    const wchar_t* file;
    const char* name;
    const char* id;
    const char* firstParameter;
};

bool loadPacked(const Packed& p, wintest::LoadedDll* loaded) {
    if (!loaded->session.open(wintest::toUtf8(wintest::executableFolder() + p.file))) {
        ADD_FAILURE() << "cannot load or initialise " << p.name << ": " << loaded->session.error();
        return false;
    }
    loaded->host = loaded->session.host();
    loaded->info = loaded->session.info();
    return true;
}

TEST(PackedDll, TwoPackedEffectsLoadAndDrawSideBySide) {
    ASSERT_NE(wintest::mainContext(), nullptr);
    const Packed spotlight{L"OrvoSpotlight.dll", "Orvo Spotlight", "7KE6", "Centre_x"};
    const Packed outline{L"OrvoOutline.dll", "Orvo Outline", "7KE2", "Brightness"};
    static wintest::LoadedDll a, b;  // the modules stay loaded to the end of the process
    ASSERT_TRUE(loadPacked(spotlight, &a));
    ASSERT_TRUE(loadPacked(outline, &b));
    for (const auto& [packed, loaded] : {std::pair<const Packed&, wintest::LoadedDll&>{spotlight, a}, {outline, b}}) {
        SCOPED_TRACE(packed.name);
        EXPECT_EQ(loaded.info.name, packed.name);
        EXPECT_EQ(loaded.info.uniqueId, packed.id);
        ASSERT_FALSE(loaded.info.parameters.empty());
        EXPECT_EQ(loaded.info.parameters[0].name, packed.firstParameter);
        EXPECT_NE(loaded.info.findParameter("Render_Scale"), nullptr) << "the framework's block follows";
    }

    // The outline's line lies where the lightly blurred mask crosses one half: within about a
    // field texel of the performer's hard edge. At 480 x 270 a pixel is one texel of the
    // 480-wide mask field, so the line covers whole pixels; at a fifth of that size the crossing
    // falls between two pixel centres and no pixel shows it, on any platform.
    constexpr int kWidth = 480, kHeight = 270;
    wintest::Layer lit, outlined;
    ASSERT_TRUE(lit.create(a, kWidth, kHeight));
    ASSERT_TRUE(outlined.create(b, kWidth, kHeight));
    for (wintest::Layer* layer : {&lit, &outlined}) {
        const wintest::LoadedDll& loaded = layer == &lit ? a : b;
        ASSERT_TRUE(layer->setOption(loaded, "Material", "None"));
    }
    // Interleaved, as a host draws two layers; the mask field settles over the first frames.
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(lit.render(1, i / 60.0));
        ASSERT_TRUE(outlined.render(1, i / 60.0));
    }
    const host::Image input = wintest::performerPicture(kWidth, kHeight);
    const host::Image first = lit.output.read(), second = outlined.output.read();
    // The spotlight: the performer's middle is the input in the light (1, 0.95, 0.8).
    const std::uint8_t* in = input.pixel(kWidth / 2, kHeight / 2);
    const std::uint8_t* out = first.pixel(kWidth / 2, kHeight / 2);
    EXPECT_NEAR(out[0], in[0] * 1.0, 6);
    EXPECT_NEAR(out[1], in[1] * 0.95, 6);
    EXPECT_NEAR(out[2], in[2] * 0.8, 6);
    EXPECT_EQ(out[3], in[3]);
    // The outline: a cyan (0.2, 0.8, 1.0) line all along the border and nowhere else; the
    // spotlight has none. The border is 600 pixels round.
    auto cyan = [](const std::uint8_t* p) { return p[2] > p[0] + 40 && p[1] > p[0] + 20; };
    int onBorder = 0, offBorder = 0, inSpotlight = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool border = wintest::performerRegion(kWidth, kHeight, x, y, 2) == 0;
            if (cyan(second.pixel(x, kHeight - 1 - y))) (border ? onBorder : offBorder) += 1;
            inSpotlight += cyan(first.pixel(x, y));
        }
    std::string row;  // the outline's middle row across the performer's left edge, for the message
    for (int x = kWidth * 3 / 8 - 3; x < kWidth * 3 / 8 + 3; ++x) {
        const std::uint8_t* p = second.pixel(x, kHeight / 2);
        row += " (" + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
               std::to_string(p[3]) + ")";
    }
    EXPECT_GT(onBorder, 600) << "the outline's left edge:" << row;
    EXPECT_EQ(offBorder, 0) << "the outline's left edge:" << row;
    EXPECT_EQ(inSpotlight, 0);
    EXPECT_EQ(wintest::glErrors(), "");
}

#else

TEST(PackedDll, TwoPackedEffectsLoadAndDrawSideBySide) {
    GTEST_SKIP() << "no packed DLLs: configure with -DORVO_FX_TOOL=<the Linux build's orvo-fx>";
}

#endif

}  // namespace
