// Effects packed by orvo-fx into the Windows template, as a Windows host meets them: two packed
// DLLs loaded with LoadLibrary side by side in one process, each with its own name, ID and
// parameters, each drawing its own picture of the performer.
#include "dll_fixture.h"
#include "windows_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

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

    wintest::Layer lit, outlined;
    ASSERT_TRUE(lit.create(a, 96, 54));
    ASSERT_TRUE(outlined.create(b, 96, 54));
    for (wintest::Layer* layer : {&lit, &outlined}) {
        const wintest::LoadedDll& loaded = layer == &lit ? a : b;
        ASSERT_TRUE(layer->setOption(loaded, "Material", "None"));
    }
    // Interleaved, as a host draws two layers; the mask field settles over the first frames.
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(lit.render(1, i / 60.0));
        ASSERT_TRUE(outlined.render(1, i / 60.0));
    }
    const host::Image input = wintest::performerPicture(96, 54);
    const host::Image first = lit.output.read(), second = outlined.output.read();
    // The spotlight: the performer's middle is the input in the light (1, 0.95, 0.8).
    const std::uint8_t* in = input.pixel(48, 27);
    const std::uint8_t* out = first.pixel(48, 27);
    EXPECT_NEAR(out[0], in[0] * 1.0, 6);
    EXPECT_NEAR(out[1], in[1] * 0.95, 6);
    EXPECT_NEAR(out[2], in[2] * 0.8, 6);
    EXPECT_EQ(out[3], in[3]);
    // The outline draws over the same performer a picture of its own: not the spotlight's. (Its
    // line along the silhouette, which the Linux host tests check, does not show under Wine: see
    // the note of the effect-files issue.)
    int different = 0;
    for (size_t i = 0; i < first.rgba.size(); ++i) different += std::abs(first.rgba[i] - second.rgba[i]) > 24;
    EXPECT_GT(different, 50) << "the two packed effects drew the same picture";
    EXPECT_EQ(wintest::glErrors(), "");
}

#else

TEST(PackedDll, TwoPackedEffectsLoadAndDrawSideBySide) {
    GTEST_SKIP() << "no packed DLLs: configure with -DORVO_FX_TOOL=<the Linux build's orvo-fx>";
}

#endif

}  // namespace
