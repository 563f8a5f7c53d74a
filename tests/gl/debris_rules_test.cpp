// The debris's shared rules as the GPU reads them: the constants spliced into the programs are
// the ones the C++ sizes and picks by, the shape a material value draws is the one whose tile
// program runs, and the floor shadow has its shape; every debris program carries the one text.
#include "debris/debris_bins.h"
#include "debris/debris_render.h"
#include "debris/debris_rules.h"
#include "debris/debris_simulation.h"
#include "debris/debris_view.h"
#include "gl/pass_program.h"
#include "support/gl_test_context.h"
#include "support/glsl_eval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace orvo;
using namespace orvo::test;

namespace {

GlslProbe& rulesProbe() {
    return GlslProbe::get(debrisRulesGlsl() + R"glsl(
vec4 probe(int which, vec4 a, vec4 b) {
    if (which == 0) return vec4(FLOOR_LINE, FLOOR_BAND_TOP, float(TILE), 0.0);
    if (which == 1) return vec4(float(pieceShape(int(a.x))), 0.0, 0.0, 0.0);
    return vec4(floorShadowOf(a.xy, a.z, a.w, b.xy), 0.0, 0.0, 0.0);
}
)glsl");
}

TEST(DebrisRules, TheGlslConstantsAndShapesAreTheCppOnes) {
    ASSERT_TRUE(ensureGLContext());
    GlslProbe& probe = rulesProbe();
    ASSERT_TRUE(probe.ok()) << probe.log();
    const Vec4 constants = probe.run(0, {ProbeArgs{}})[0];
    EXPECT_EQ(constants[0], kDebrisFloorLine);
    EXPECT_EQ(constants[1], kDebrisFloorBand);
    EXPECT_EQ(constants[2], static_cast<float>(kDebrisTileSize));

    std::vector<ProbeArgs> shapes;
    for (int shape = -3; shape <= 12; ++shape) shapes.push_back({{static_cast<float>(shape), 0, 0, 0}, {}});
    const std::vector<Vec4> drawn = probe.run(1, shapes);
    for (size_t i = 0; i < shapes.size(); ++i) {
        const int shape = static_cast<int>(shapes[i].a[0]);
        EXPECT_EQ(drawn[i][0], static_cast<float>(renderShape(shape))) << "material shape " << shape;
        EXPECT_LT(renderShape(shape), kRenderShapes);
    }
}

TEST(DebrisRules, TheFloorShadowIsDarkestOnTheLineUnderALowPiece) {
    ASSERT_TRUE(ensureGLContext());
    struct Case {
        const char* what;
        float cx, sz0, hgt, px, py;
    } cases[] = {
        {"on the line under a piece lying there", 0.5f, 0.02f, 0.0f, 0.5f, 0.03f},
        {"one size to the side", 0.5f, 0.02f, 0.0f, 0.52f, 0.03f},
        {"a row above the line", 0.5f, 0.02f, 0.0f, 0.5f, 0.035f},
        {"under a piece a tenth high", 0.5f, 0.02f, 0.1f, 0.5f, 0.03f},
        {"under a piece below the line", 0.5f, 0.02f, -0.01f, 0.5f, 0.03f},
        {"a piece of no size, beside it", 0.5f, 0.0f, 0.0f, 0.6f, 0.03f},
    };
    std::vector<ProbeArgs> args;
    for (const Case& c : cases) args.push_back({{c.cx, 0.7f, c.sz0, c.hgt}, {c.px, c.py, 0, 0}});
    const std::vector<Vec4> got = rulesProbe().run(2, args);
    for (size_t i = 0; i < args.size(); ++i) {
        const Case& c = cases[i];
        const double sx = c.px - c.cx, sy = (c.py - 0.03) * 5.0;
        const double expected = std::exp(-(sx * sx + sy * sy) / std::max(c.sz0 * c.sz0 * 2.0, 1e-6)) *
                                std::exp(-std::max(c.hgt, 0.0f) * 12.0) * 0.5;
        EXPECT_NEAR(got[i][0], expected, 1e-5) << c.what;
    }
    EXPECT_NEAR(got[0][0], 0.5f, 1e-6) << "at most half opaque";
}

// A name of the rules that clashes with one of a program (a macro of a variant, say) would fail
// that program only, and the debris would then quietly stay off: each one is compiled here.
TEST(DebrisRules, EveryDebrisProgramCarriesTheOneTextAndCompiles) {
    ASSERT_TRUE(ensureGLContext());
    const std::string& rules = debrisRulesGlsl();
    std::vector<PassDescriptorRef> passes = {debrisSimulationDescriptor(), debrisViewDescriptor(), debrisBinsDescriptor()};
    for (int band = 0; band < kPictureBands; ++band) passes.push_back(debrisRenderPictureDescriptor(band));
    for (int shape = 0; shape < kRenderShapes; ++shape) passes.push_back(debrisRenderTileDescriptor(shape));
    for (const PassDescriptorRef& pass : passes) {
        SCOPED_TRACE(pass->name);
        EXPECT_NE(pass->fragmentText().find(rules), std::string::npos);
        std::string log;
        const GLuint program = compileProgram(pass->vertexText(), pass->fragmentText(), &log);
        EXPECT_NE(program, 0u) << log;
        glDeleteProgram(program);
    }
    EXPECT_NE(debrisRenderTileDescriptor(0)->vertexText().find(rules), std::string::npos);
}

}  // namespace
