// The safe-math library and the common library's colour, mask, field and volume functions, run
// on the GPU and compared with CPU values of the same formulas.
#include "support/gl_test_context.h"
#include "support/glsl_eval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using orvo::test::GlslProbe;
using orvo::test::ProbeArgs;
using orvo::test::ProbeSettings;
using orvo::test::Vec4;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Case {
    const char* what;
    ProbeArgs args;
    Vec4 expected;
    float tolerance;
};

// Runs every case through probe(which, a, b) in one draw and compares all four channels.
void expectProbe(GlslProbe& probe, int which, const std::vector<Case>& cases, const ProbeSettings& settings = {}) {
    // Because expectProbe returns void, a failed ASSERT here ends only this helper; the calling
    // test keeps running.
    ASSERT_TRUE(probe.ok()) << probe.log();
    std::vector<ProbeArgs> args;
    for (const Case& c : cases) args.push_back(c.args);
    // All cases go through in one run call, which returns one Vec4 per argument set in the same
    // order.
    const std::vector<Vec4> got = probe.run(which, args, settings);
    ASSERT_EQ(got.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(got[i][k], cases[i].expected[k], cases[i].tolerance) << cases[i].what << ", channel " << k;
}

// Each value of which packs up to four fx results into one vec4, with unused channels set to 0; an
// unknown which gives -1 in every channel.
GlslProbe& safeMathProbe() {
    return GlslProbe::get(R"glsl(
vec4 probe(int which, vec4 a, vec4 b) {
    if (which == 0) return vec4(fxPow(a.x, a.y), fxSqrt(a.x), fxLog(a.x), fxLog2(a.x));
    if (which == 1) return vec4(fxAtan(a.x, a.y), fxAtan(a.x), 0.0, 0.0);
    if (which == 2) return vec4(fxSmoothstep(a.x, a.y, a.z));
    if (which == 3) return vec4(fxNormalize(a.xyz), 0.0);
    if (which == 4) return vec4(fxNormalize(a.xy), 0.0, 0.0);
    if (which == 5) return fxNormalize(a);
    if (which == 6) return vec4(fxSmoothstep(a.x, a.y, b.xyz), 0.0);
    if (which == 7) return fxSmoothstep(a, b, vec4(0.5));
    if (which == 8) return vec4(fxPow(a.xyz, b.xyz), fxSqrt(a.w));
    return vec4(-1.0);
}
)glsl");
}

// Case 3 samples grad4 over the stops red, green, blue and white; case 5 lets hudOver update col
// and alpha in place and returns both.
GlslProbe& pictureProbe() {
    return GlslProbe::get(R"glsl(
vec4 probe(int which, vec4 a, vec4 b) {
    if (which == 0) return safePM(a);
    if (which == 1) return outPM(a.xyz, a.w);
    if (which == 2) return over(a, b);
    if (which == 3) return vec4(grad4(a.x, vec3(1.0, 0.0, 0.0), vec3(0.0, 1.0, 0.0), vec3(0.0, 0.0, 1.0), vec3(1.0)), 0.0);
    if (which == 4) return vec4(hex(int(a.x)), 0.0);
    if (which == 5) {
        vec3 col = a.xyz;
        float alpha = a.w;
        hudOver(col, alpha, b);
        return vec4(col, alpha);
    }
    if (which == 6) return vec4(luma(a.xyz), rot2(a.w) * b.xy, 0.0);
    if (which == 7) return vec4(ASPECT(), PX(), toP(a.xy).x, toUV(a.xy).x);
    return vec4(-1.0);
}
)glsl");
}

// These cases read the textures and parameters given in ProbeSettings (inputTexture, maskField,
// physField), so their results depend on the settings each test passes.
GlslProbe& fieldProbe() {
    return GlslProbe::get(R"glsl(
vec4 probe(int which, vec4 a, vec4 b) {
    if (which == 0) return vec4(maskAt(a.xy), srcRGB(a.xy).r, srcPM(a.xy).a, 0.0);
    if (which == 1) return vec4(fieldGrad(a.xy, int(a.z)), 0.0, 0.0);
    if (which == 2) return vec4(vol3D(b.xyz, a.xy, a.z), 0.0);
    if (which == 3) return vol3DPM(b, a.xy, a.z);
    if (which == 4) return vec4(bodyVel(a.xy), inertiaD(a.xy));
    if (which == 5) return vec4(bodyVelP(a.xy), inertiaP(a.xy));
    return vec4(-1.0);
}
)glsl");
}

// Case 2 passes ramp samples at 0.55 and 1.0 as the tube's colours, and case 3 returns an HSV
// round trip together with a contrast value.
GlslProbe& goldProbe() {
    return GlslProbe::get(R"glsl(
vec4 probe(int which, vec4 a, vec4 b) {
    if (which == 0) return vec4(GOLDR_at(a.x), 0.0);
    if (which == 1) return finish(a.xyz, a.w, b.xy);
    if (which == 2) return rimTube(b.xy, a.x, GOLDR_at(0.55), GOLDR_at(1.0), vec3(1.0, 0.95, 0.8), 0.9, 0.7, 0.5);
    if (which == 3) return vec4(hsv2rgb(rgb2hsv(a.xyz)), contrastF(a.w, b.x));
    return vec4(-1.0);
}
)glsl",
                          true);
}

// A texture whose every texel is the same colour.
GLuint flatTexture(Vec4 c) { return orvo::test::makeTextureRGBA32F(1, 1, {c[0], c[1], c[2], c[3]}); }

// 32 x 8 mask field: r inside the person, g and b rising linearly along x from 0 to 1 over the
// texel centres, a constant luma.
GLuint rampField() {
    std::vector<float> texels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x) texels.insert(texels.end(), {1.0f, x / 31.0f, x / 31.0f, 0.4f});
    return orvo::test::makeTextureRGBA32F(32, 8, texels);
}

}  // namespace

TEST(SafeMathLibrary, GuardedBuiltInsStayFiniteOutsideTheirDomain) {
    ASSERT_TRUE(orvo::test::ensureGLContext());
    // log(1e-30) is about -69.08 and log2 about -99.66; the -2 and 0 cases expect exactly these
    // values, so non-positive inputs are raised to 1e-30 before the log. Negative bases give 0 for
    // pow and sqrt.
    const float log0 = std::log(1e-30f), log2of0 = std::log2(1e-30f);
    expectProbe(safeMathProbe(), 0,
                {{"pow, sqrt, log of -2", {{-2, 2}}, {0, 0, log0, log2of0}, 1e-3f},
                 {"pow, sqrt, log of 0", {{0, 0.5f}}, {0, 0, log0, log2of0}, 1e-3f},
                 {"pow, sqrt, log of 4", {{4, 0.5f}}, {2, 2, std::log(4.0f), 2}, 1e-5f},
                 {"pow of 2 cubed", {{2, 3}}, {8, std::sqrt(2.0f), std::log(2.0f), 1}, 1e-5f}});
    // atan(0, 0) must be exactly 0 (zero tolerance), while the other cases follow the standard
    // quadrants, e.g. atan(0, -1) = pi and atan(-1, 0) = -pi/2.
    expectProbe(safeMathProbe(), 1,
                {{"atan(0, 0)", {{0, 0}}, {0, 0, 0, 0}, 0},
                 {"atan(0, -1)", {{0, -1}}, {kPi, 0, 0, 0}, 1e-5f},
                 {"atan(1, 1)", {{1, 1}}, {kPi / 4, kPi / 4, 0, 0}, 1e-5f},
                 {"atan(-1, 0)", {{-1, 0}}, {-kPi / 2, -kPi / 4, 0, 0}, 1e-5f}});
    auto all = [](float v) { return Vec4{v, v, v, v}; };
    // Reversed edges 1 and 0 at x 0.25: t = (0.25 - 1) / (0 - 1) = 0.75, and 0.75² × (3 - 1.5) =
    // 0.84375. Equal edges act as a step: 1 at or above the edge, 0 below.
    expectProbe(safeMathProbe(), 2,
                {{"reversed edges fall", {{1, 0, 0.25f}}, all(0.84375f), 1e-6f},
                 {"equal edges at the edge", {{0.5f, 0.5f, 0.5f}}, all(1), 0},
                 {"equal edges below", {{0.5f, 0.5f, 0.4f}}, all(0), 0},
                 {"midpoint", {{0, 1, 0.5f}}, all(0.5f), 1e-6f},
                 {"below the lower edge", {{0, 1, -1}}, all(0), 0},
                 {"above the upper edge", {{0, 1, 2}}, all(1), 0}});
    // A zero vec3 normalizes to (0, 0, 1), but zero vec2 and vec4 stay zero.
    expectProbe(safeMathProbe(), 3,
                {{"zero vec3 faces the viewer", {{0, 0, 0}}, {0, 0, 1, 0}, 0},
                 {"vec3", {{3, 4, 0}}, {0.6f, 0.8f, 0, 0}, 1e-6f}});
    expectProbe(safeMathProbe(), 4,
                {{"zero vec2", {{0, 0}}, {0, 0, 0, 0}, 0}, {"vec2", {{0, -2}}, {0, -1, 0, 0}, 1e-6f}});
    expectProbe(safeMathProbe(), 5,
                {{"zero vec4", {{0, 0, 0, 0}}, {0, 0, 0, 0}, 0}, {"vec4", {{2, 0, 0, 0}}, {1, 0, 0, 0}, 1e-6f}});
    // With edges 0 and 1, input 0.25 gives 0.0625 × 2.5 = 0.15625, and 0.75 mirrors it to 0.84375.
    expectProbe(safeMathProbe(), 6,
                {{"scalar edges on a vector", {{0, 1}, {0.5f, 0.75f, 0.25f}}, {0.5f, 0.84375f, 0.15625f, 0}, 1e-6f}});
    // At x 0.5: equal edges at 0.5 give 1, edges 0..1 and reversed 1..0 both give 0.5, and edges
    // 0..0.25 give 1.
    expectProbe(safeMathProbe(), 7,
                {{"edges per component", {{0.5f, 0, 1, 0}, {0.5f, 1, 0, 0.25f}}, {1, 0.5f, 0.5f, 1}, 1e-6f}});
    // pow(-1, 2) gives 0 rather than 1, so a negative base is zeroed whatever the exponent;
    // sqrt(-4) is 0.
    expectProbe(safeMathProbe(), 8,
                {{"vector pow and sqrt", {{-1, 9, 2, -4}, {2, 0.5f, 2, 0}}, {0, 3, 4, 0}, 1e-5f}});
}

TEST(CommonLibrary, PremultipliedOutputAndColourHelpers) {
    ASSERT_TRUE(orvo::test::ensureGLContext());
    // safePM clamps each channel to 0..1 and colour to at most alpha, as 0.8 red under alpha 0.5
    // becomes 0.5; a NaN channel or infinite alpha zeroes the whole pixel.
    expectProbe(pictureProbe(), 0,
                {{"channels limited to alpha", {{0.8f, 0.2f, 0.2f, 0.5f}}, {0.5f, 0.2f, 0.2f, 0.5f}, 1e-6f},
                 {"clamped to 0..1", {{-1, 2, 0.5f, 3}}, {0, 1, 0.5f, 1}, 0},
                 {"NaN", {{0.2f, kNaN, 0.2f, 1}}, {0, 0, 0, 0}, 0},
                 {"infinity", {{0.2f, 0.2f, 0.2f, kInf}}, {0, 0, 0, 0}, 0}});
    // outPM clamps the straight colour and the alpha, then multiplies them: alpha 1.5 becomes 1,
    // so (2, 0.5, -1) becomes (1, 0.5, 0).
    expectProbe(pictureProbe(), 1, {{"clamped and premultiplied", {{2, 0.5f, -1, 1.5f}}, {1, 0.5f, 0, 1}, 0},
                                    {"half coverage", {{0.4f, 0.6f, 0.8f, 0.5f}}, {0.2f, 0.3f, 0.4f, 0.5f}, 1e-6f}});
    const Vec4 under = {0.1f, 0.2f, 0.3f, 0.4f};
    // over adds under × (1 - top alpha): for the half top, red 0.2 + 0.1 × 0.5 = 0.25 and alpha
    // 0.5 + 0.4 × 0.5 = 0.7.
    expectProbe(pictureProbe(), 2,
                {{"opaque top", {{0.5f, 0.6f, 0.7f, 1}, under}, {0.5f, 0.6f, 0.7f, 1}, 0},
                 {"transparent top", {{0, 0, 0, 0}, under}, under, 0},
                 {"half top", {{0.2f, 0.2f, 0.2f, 0.5f}, under}, {0.25f, 0.3f, 0.35f, 0.7f}, 1e-6f}});
    // The expected values place the four stops a third apart: 1/6 lies halfway from red to green
    // and 0.5 halfway from green to blue.
    expectProbe(pictureProbe(), 3,
                {{"below 0: first stop", {{-0.5f}}, {1, 0, 0, 0}, 0},
                 {"0.5: between second and third", {{0.5f}}, {0, 0.5f, 0.5f, 0}, 1e-6f},
                 {"1/6: between first and second", {{1.0f / 6}}, {0.5f, 0.5f, 0, 0}, 1e-6f},
                 {"above 1: fourth stop", {{2}}, {1, 1, 1, 0}, 0}});
    // hex splits the integer into bytes and divides each by 255, so 0x80 gives 128/255.
    expectProbe(pictureProbe(), 4, {{"0xFF8000", {{float(0xFF8000)}}, {1, 128.0f / 255, 0, 0}, 1e-6f},
                                    {"0x0000FF", {{float(0x0000FF)}}, {0, 0, 1, 0}, 1e-6f}});
    // The hud colour b is premultiplied while col stays straight: 0.25 at alpha 0.5 over nothing
    // yields straight 0.5, and with zero alpha on both sides col is left unchanged.
    expectProbe(pictureProbe(), 5,
                {{"hud over transparent keeps the hud's straight colour", {{0.3f, 0.3f, 0.3f, 0}, {0.25f, 0, 0, 0.5f}},
                  {0.5f, 0, 0, 0.5f}, 1e-6f},
                 {"nothing over nothing", {{0.3f, 0.4f, 0.5f, 0}, {0, 0, 0, 0}}, {0.3f, 0.4f, 0.5f, 0}, 0},
                 {"half hud over opaque", {{1, 1, 1, 1}, {0.5f, 0, 0, 0.5f}}, {1, 0.5f, 0.5f, 1}, 1e-6f}});
    // Red luma 0.299 matches the Rec. 601 weight; rot2 of a quarter turn takes (1, 0) to (0, 1),
    // and of a half turn takes (1, 2) to (-1, -2).
    expectProbe(pictureProbe(), 6,
                {{"luma and a quarter turn", {{1, 1, 1, kPi / 2}, {1, 0}}, {1, 0, 1, 0}, 1e-6f},
                 {"red luma, half turn", {{1, 0, 0, kPi}, {1, 2}}, {0.299f, -1, -2, 0}, 1e-6f}});
    ProbeSettings wide;
    wide.resolution[0] = 320;
    wide.resolution[1] = 180;
    // At 320 x 180 the aspect is 16/9 and PX is one pixel of height, 1/180; toP multiplies x by
    // the aspect (0.5 × 16/9 = 8/9) and toUV divides by it (0.5 × 9/16 = 0.28125).
    expectProbe(pictureProbe(), 7, {{"aspect and pixel size", {{0.5f, 0.5f}}, {16.0f / 9, 1.0f / 180, 8.0f / 9, 0.28125f}, 1e-6f}},
                wide);
    ProbeSettings flat;
    flat.resolution[0] = 64;
    flat.resolution[1] = 0;
    // A height of 0 behaves like a height of 1: the aspect becomes 64, PX 1, and x scales by 64
    // both ways.
    expectProbe(pictureProbe(), 7, {{"zero height", {{1, 1}}, {64, 1, 64, 1.0f / 64}, 1e-6f}}, flat);
}

TEST(CommonLibrary, MaskAtHonoursScopeAndMaskSource) {
    ASSERT_TRUE(orvo::test::ensureGLContext());
    // The picture fills the left half of a 10 x 1 input texture (maxUV.x 0.5); the right half
    // holds red that must never be read.
    std::vector<float> texels = {0.46f, 0.46f, 0.46f, 1, 0.5f, 0.5f, 0.5f, 1,    0.54f, 0.54f, 0.54f, 1,
                                 0.9f,  0.9f,  0.9f,  0, 0.25f, 0.25f, 0.25f, 0.5f};
    for (int i = 0; i < 5; ++i) texels.insert(texels.end(), {1, 0, 0, 1});
    GLuint input = orvo::test::makeTextureRGBA32F(10, 1, texels);
    // at(i) is the centre of picture texel i in 0..1 coordinates, which the shader limits to the
    // left half through maxUV; texel 4 holds 0.25 at alpha 0.5, so its straight red is 0.5.
    auto at = [](int i) { return ProbeArgs{{(i + 0.5f) / 5, 0.5f}}; };
    ProbeSettings settings;
    settings.inputTexture = input;
    settings.maxUV[0] = 0.5f;

    // Channel 1 is the straight red of the input (black where transparent), 2 its alpha.
    settings.parameters["Scope"] = 0;
    expectProbe(fieldProbe(), 0,
                {{"full frame, luma 0.46", at(0), {1, 0.46f, 1, 0}, 1e-6f},
                 {"full frame, transparent", at(3), {1, 0, 0, 0}, 1e-6f},
                 {"full frame, half alpha", at(4), {1, 0.5f, 0.5f, 0}, 1e-6f}},
                settings);
    settings.parameters["Scope"] = 1;
    // With Mask_Source 0 the mask is the input's alpha.
    settings.parameters["Mask_Source"] = 0;
    expectProbe(fieldProbe(), 0,
                {{"alpha, opaque", at(1), {1, 0.5f, 1, 0}, 1e-6f},
                 {"alpha, transparent", at(3), {0, 0, 0, 0}, 1e-6f},
                 {"alpha, half", at(4), {0.5f, 0.5f, 0.5f, 0}, 1e-6f}},
                settings);
    settings.parameters["Mask_Source"] = 1;
    // Around the key 0.5 the mask climbs from 0 at luma 0.46 through 0.5 at 0.5 to 1 at 0.54, and
    // a transparent texel gives 0 whatever its colour.
    settings.parameters["Luma_Key"] = 0.5f;
    expectProbe(fieldProbe(), 0,
                {{"luma key, 0.46", at(0), {0, 0.46f, 1, 0}, 1e-4f},
                 {"luma key, 0.5", at(1), {0.5f, 0.5f, 1, 0}, 1e-4f},
                 {"luma key, 0.54", at(2), {1, 0.54f, 1, 0}, 1e-4f},
                 {"luma key, bright but transparent", at(3), {0, 0, 0, 0}, 0},
                 {"luma key, half alpha of luma 0.5", at(4), {0.5f, 0.5f, 0.5f, 0}, 1e-4f}},
                settings);
    glDeleteTextures(1, &input);
}

TEST(CommonLibrary, FieldGradientAndPhysicsAccessors) {
    ASSERT_TRUE(orvo::test::ensureGLContext());
    GLuint field = rampField();
    GLuint phys = flatTexture({0.1f, -0.2f, 0.03f, 0.04f});
    ProbeSettings settings;
    settings.maskField = field;
    settings.physField = phys;
    // The texel size must match the 32 x 8 ramp, or the gradient would be measured over the wrong
    // distance.
    settings.fieldTexel[0] = 1.0f / 32;
    settings.fieldTexel[1] = 1.0f / 8;
    settings.resolution[0] = 128;
    settings.resolution[1] = 64;
    settings.parameters["Inertia"] = 2;
    // g rises by 1 over 31 texels = 31/32 uv; b likewise; r is flat.
    expectProbe(fieldProbe(), 1,
                {{"soft channel along x", {{0.5f, 0.5f, 1}}, {32.0f / 31, 0, 0, 0}, 1e-3f},
                 {"crisp channel is flat", {{0.5f, 0.5f, 0}}, {0, 0, 0, 0}, 1e-5f}},
                settings);
    // At resolution 128 x 64 the aspect is 2, and Inertia is also 2.
    expectProbe(fieldProbe(), 4, {{"raw channels", {{0.3f, 0.7f}}, {0.1f, -0.2f, 0.03f, 0.04f}, 1e-6f}}, settings);
    // The expected values scale x by 1.6 × 2, y by 1.6, z by 2 × 2 and w by 2.
    expectProbe(fieldProbe(), 5,
                {{"aspect space, gain and Inertia", {{0.3f, 0.7f}}, {0.1f * 1.6f * 2, -0.2f * 1.6f, 0.03f * 2 * 2, 0.04f * 2},
                  1e-6f}},
                settings);
    glDeleteTextures(1, &field);
    glDeleteTextures(1, &phys);
}

TEST(CommonLibrary, Vol3DKeepsFlatFieldsAndShadesSlopes) {
    ASSERT_TRUE(orvo::test::ensureGLContext());
    const Vec4 col = {0.6f, 0.4f, 0.2f, 0};
    ProbeSettings settings;
    GLuint flat = flatTexture({1, 1, 1, 0.5f});
    settings.maskField = flat;
    // A flat field has no slope, so nothing is shaded, and a full wide channel saturates the
    // occlusion term to 1; the colour therefore comes back as given.
    expectProbe(fieldProbe(), 2,
                {{"flat inside the person, full amount", {{0.5f, 0.5f, 1}, col}, col, 1e-5f},
                 {"tiny amount", {{0.5f, 0.5f, 0.001f}, col}, col, 0}},
                settings);
    expectProbe(fieldProbe(), 3,
                {{"premultiplied form", {{0.5f, 0.5f, 1}, {0.3f, 0.2f, 0.1f, 0.5f}}, {0.3f, 0.2f, 0.1f, 0.5f}, 1e-5f}},
                settings);
    GLuint outside = flatTexture({0, 0, 0.1f, 0.3f});
    settings.maskField = outside;
    // Zero crisp mask: the colour must come back exactly, with zero tolerance.
    expectProbe(fieldProbe(), 2, {{"outside the person", {{0.5f, 0.5f, 1}, col}, col, 0}}, settings);

    // A slope along x: at uv 0.5 the wide and soft channels are 0.5 and rise by 4/31 over the
    // +-2 texel step; luma is flat, the crisp mask is 1.
    GLuint ramp = rampField();
    settings.maskField = ramp;
    settings.fieldTexel[0] = 1.0f / 32;
    settings.fieldTexel[1] = 1.0f / 8;
    const float gB = 4.0f / 31;
    // The expected normal tilts against the x slope and is then normalised; a flat field would
    // give N = (0, 0, 1).
    const float n[3] = {-7 * gB, 0, 1};
    const float nl = std::sqrt(n[0] * n[0] + 1);
    const float N[3] = {n[0] / nl, 0, 1 / nl};
    float Ld[3] = {-0.45f, 0.55f, 0.7f};
    const float ll = std::sqrt(Ld[0] * Ld[0] + Ld[1] * Ld[1] + Ld[2] * Ld[2]);
    for (float& v : Ld) v /= ll;
    // The half vector lies between the light and the view direction (0, 0, 1).
    float Hv[3] = {Ld[0], Ld[1], Ld[2] + 1};
    const float hl = std::sqrt(Hv[0] * Hv[0] + Hv[1] * Hv[1] + Hv[2] * Hv[2]);
    for (float& v : Hv) v /= hl;
    const float nDotL = N[0] * Ld[0] + N[2] * Ld[2];
    const float nDotH = N[0] * Hv[0] + N[2] * Hv[2];
    // The diffuse term is divided by its flat-normal value (0.3 + Ld.z), and the flat-normal
    // specular pow(Hv.z, 40) is subtracted, so a flat normal gives dif 1 and spc 0; rim is 0 when
    // N.z is 1.
    const float dif = (0.3f + std::fmax(nDotL, 0.0f)) / (0.3f + Ld[2]);
    const float rim = std::pow(1 - N[2], 1.6f);
    const float spc = std::fmax(std::pow(std::fmax(nDotH, 0.0f), 40.0f) - std::pow(Hv[2], 40.0f), 0.0f);
    // The occlusion is smoothstep(0, 0.6, 0.5) for the channel value 0.5 at uv 0.5: t ≈ 0.833, so
    // ao ≈ 0.55 + 0.45 × 0.926 ≈ 0.967.
    const float t = 0.5f / 0.6f;
    const float ao = 0.55f + 0.45f * t * t * (3 - 2 * t);
    Vec4 lit{};
    for (int k = 0; k < 3; ++k) lit[k] = col[k] * dif * ao + (0.6f * col[k] + 0.4f) * rim * 0.7f + spc * 0.55f;
    expectProbe(fieldProbe(), 2, {{"slope, full amount", {{0.5f, 0.5f, 1}, col}, lit, 2e-3f}}, settings);
    glDeleteTextures(1, &flat);
    glDeleteTextures(1, &outside);
    glDeleteTextures(1, &ramp);
}

TEST(GoldLook, RampFinishAndRimTube) {
    ASSERT_TRUE(orvo::test::ensureGLContext());
    // The expected values put the 16 stops at k/15: 0.55 × 15 = 8.25, a quarter of the way from
    // stop 8 to 9, and 0.5 × 15 = 7.5. Inputs outside 0..1 clamp to the end stops.
    expectProbe(goldProbe(), 0,
                {{"bottom", {{0}}, {0.095f, 0.076f, 0.005f, 0}, 1e-6f},
                 {"0.55, a quarter from stop 8 to 9", {{0.55f}}, {0.136f, 0.10525f, 0.0075f, 0}, 1e-5f},
                 {"0.5, between stops 7 and 8", {{0.5f}}, {0.128f, 0.102f, 0.006f, 0}, 1e-5f},
                 {"top is stop 15", {{1}}, {0.892f, 0.804f, 0.158f, 0}, 1e-6f},
                 {"clamped below", {{-3}}, {0.095f, 0.076f, 0.005f, 0}, 1e-6f},
                 {"clamped above", {{3}}, {0.892f, 0.804f, 0.158f, 0}, 1e-6f}});

    GLuint input = flatTexture({0.2f, 0.3f, 0.1f, 0.5f});
    ProbeSettings settings;
    settings.inputTexture = input;
    // With Mix 0, finish returns the input texel read from inputTexture, ignoring the effect
    // colour.
    settings.parameters["Mix"] = 0;
    expectProbe(goldProbe(), 1, {{"Mix 0 gives the input", {{1, 1, 1, 1}, {0.5f, 0.5f}}, {0.2f, 0.3f, 0.1f, 0.5f}, 1e-6f}},
                settings);
    settings.parameters["Mix"] = 1;
    // With Mix 1 the effect colour is clamped and then premultiplied: red 2 → 1 × 0.5, green 0.5 ×
    // 0.5 = 0.25, blue -1 → 0.
    expectProbe(goldProbe(), 1,
                {{"Mix 1 gives the effect, clamped", {{2, 0.5f, -1, 0.5f}, {0.5f, 0.5f}}, {0.5f, 0.25f, 0, 0.5f}, 1e-6f}},
                settings);

    // The tube's centre line is where the wide channel is 0.5 + 0.2 * 0.7.
    GLuint onLine = flatTexture({1, 1, 0.64f, 0.5f});
    GLuint farAway = flatTexture({0, 0, 0, 0});
    settings.maskField = onLine;
    // These cases go through run directly because at full width only coverage is pinned; the
    // colour must just be positive and finite.
    const std::vector<ProbeArgs> widths = {{{0.001f}, {0.5f, 0.5f}}, {{0.5f}, {0.5f, 0.5f}}};
    const std::vector<Vec4> on = goldProbe().run(2, widths, settings);
    ASSERT_EQ(on.size(), 2u);
    EXPECT_EQ(on[0], (Vec4{0, 0, 0, 0})) << "no tube at width 0.001";
    EXPECT_FLOAT_EQ(on[1][3], 1.0f) << "full coverage on the centre line";
    for (int k = 0; k < 3; ++k) {
        EXPECT_GT(on[1][k], 0.0f);
        EXPECT_TRUE(std::isfinite(on[1][k]));
    }
    settings.maskField = farAway;
    expectProbe(goldProbe(), 2, {{"away from the silhouette", {{1}, {0.5f, 0.5f}}, {0, 0, 0, 0}, 0}}, settings);

    // The round trip must return the same colour; contrastF turns 0.75 into 1 at strength 0.5 and
    // leaves 0.3 unchanged at strength 0.
    expectProbe(goldProbe(), 3,
                {{"hsv round trip, contrast", {{0.8f, 0.3f, 0.1f, 0.75f}, {0.5f}}, {0.8f, 0.3f, 0.1f, 1}, 1e-5f},
                 {"grey round trip, no contrast", {{0.4f, 0.4f, 0.4f, 0.3f}, {0}}, {0.4f, 0.4f, 0.4f, 0.3f}, 1e-5f}});
    glDeleteTextures(1, &input);
    glDeleteTextures(1, &onLine);
    glDeleteTextures(1, &farAway);
}
