// The assembled effect texts compile and link on the 4.1 core context behind a kit-like header,
// a compile error in them is named by section, and the whole Gold effect draws what its formulas
// say on small fixture pictures.
#include "framework/effect_assembly.h"
#include "shaders/gold_source.h"
#include "support/gl_test_context.h"
#include "support/glsl_eval.h"
#include "support/shader_failure_printing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <regex>
#include <string>
#include <vector>

using orvo::framework::AssembledText;
using orvo::framework::EffectSwitches;
using orvo::test::compileProgram;
using orvo::test::goldParameterNames;
using orvo::test::kitLikePrefix;
using orvo::test::kKitLikeVertexShader;
using orvo::test::ProbeSettings;

namespace {

// Counts newline characters. For a prefix whose every line ends in '\n' this is the number of
// lines the prefix adds ahead of the assembled text. For example, "a\nb\n" gives 2.
int lineCount(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

// Gold builds with generic inertia and motion reveal turned on. Every other switch keeps the value
// EffectSwitches is constructed with.
EffectSwitches goldSwitches() {
    EffectSwitches gold;
    gold.genericInertia = true;
    gold.motionReveal = true;
    return gold;
}

// The Gold effect program exactly as the plugin builds it, compiled once per process.
GLuint goldProgram() {
    // Both statics are set up on the first call only, so every test shares one program. The log
    // stays alive so that the EXPECT_NE below can print the compile log on any call that finds the
    // program missing.
    static std::string log;
    static GLuint program = compileProgram(
        kKitLikeVertexShader,
        kitLikePrefix(goldParameterNames()) +
            orvo::framework::assembleEffectText(orvo::shaders::kGoldSource, goldSwitches()).text,
        &log);
    // This runs on every call, so a failed compile is reported in each test that draws with the
    // program, not only in the first one.
    EXPECT_NE(program, 0u) << log;
    return program;
}

// The fixture picture is 32 x 18 pixels. goldSettings uses the same size for the resolution and
// drawEffect uses it for the output, so each output pixel lines up with one input texel.
constexpr int kWidth = 32;
constexpr int kHeight = 18;

// A picture of kWidth x kHeight premultiplied pixels from a function of the column and row.
template <typename Pixel>
GLuint picture(Pixel pixel) {
    // Texels are laid out row by row from y = 0, with four floats per pixel, so 32 x 18 x 4 = 2304
    // values are handed to makeTextureRGBA32F.
    std::vector<float> texels;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::array<float, 4> p = pixel(x, y);
            texels.insert(texels.end(), p.begin(), p.end());
        }
    return orvo::test::makeTextureRGBA32F(kWidth, kHeight, texels);
}

// Only the resolution and the two textures are set; everything else keeps its ProbeSettings
// default. uniformGold reads Flow, Bands, Contrast and Luma_Gate with at(), which throws if a name
// is absent, so those defaults must contain them.
ProbeSettings goldSettings(GLuint input, GLuint field) {
    ProbeSettings settings;
    settings.resolution[0] = kWidth;
    settings.resolution[1] = kHeight;
    settings.inputTexture = input;
    settings.maskField = field;
    return settings;
}

// Sixteen RGB stops of the reference ramp. A ramp position env in [0, 15] picks stop i =
// min(int(env), 14) and blends toward stop i + 1, so env = 15 lands exactly on the last stop.
const float kRamp[16][3] = {{0.095f, 0.076f, 0.005f}, {0.097f, 0.080f, 0.005f}, {0.098f, 0.082f, 0.000f},
                            {0.098f, 0.082f, 0.000f}, {0.101f, 0.084f, 0.005f}, {0.110f, 0.091f, 0.002f},
                            {0.118f, 0.095f, 0.002f}, {0.123f, 0.100f, 0.005f}, {0.133f, 0.104f, 0.007f},
                            {0.145f, 0.109f, 0.009f}, {0.161f, 0.118f, 0.006f}, {0.178f, 0.133f, 0.010f},
                            {0.215f, 0.153f, 0.008f}, {0.261f, 0.188f, 0.023f}, {0.414f, 0.285f, 0.023f},
                            {0.892f, 0.804f, 0.158f}};

// Works like GLSL smoothstep: t is clamped to [0, 1] and then shaped by 3t² − 2t³. For example, a
// = 0, b = 1, x = 0.5 gives t = 0.5 and a result of 0.25 × 2 = 0.5.
float smoothstepRef(float a, float b, float x) {
    const float t = std::fmin(std::fmax((x - a) / (b - a), 0.0f), 1.0f);
    return t * t * (3 - 2 * t);
}

// The Gold output over an opaque grey picture of luma L on a flat field: the normal faces the
// viewer, so only luma, Bands, Contrast, the gate and the flow time shape the colour.
std::array<float, 4> uniformGold(float L, const ProbeSettings& s) {
    auto param = [&s](const char* name) { return s.parameters.at(name); };
    // The phase moves with time × Flow. Setting Flow to 0 freezes it, which is what the "Flow 0
    // stands still" check relies on.
    const float t = s.time * param("Flow");
    // The phase is half the luma × Bands / 4, plus 0.15 × t. With L = 0.6, Bands = 4 and t = 0,
    // the phase is 0.3, cos(2π × 0.3) ≈ −0.309, and env ≈ 0.345.
    float env = 0.5f + 0.5f * std::cos(6.28318530718f * ((0.5f * L) * param("Bands") * 0.25f + 0.15f * t));
    // The smoothstep argument here is the constant 0, which gives t = 0.05 / 0.35 ≈ 0.143 and a
    // value of about 0.055. env moves 30% of the way toward that value.
    env += (smoothstepRef(-0.05f, 0.3f, 0.0f) - env) * 0.3f;
    const float sh = 0.45f * param("Contrast");
    // The Contrast edges narrow the band that spans the ramp. Contrast 1 gives sh = 0.45, so env
    // from 0.45 to 0.55 sweeps the ramp, and the result is scaled to a ramp position from 0 to 15.
    env = smoothstepRef(sh, 1 - sh, env) * 15;
    // Capping at 14 keeps i + 1 inside the 16 stops when env reaches exactly 15.
    const int i = std::min(static_cast<int>(env), 14);
    // The dot product is 0.8 / √0.98 ≈ 0.808. Raised to the 60th power and scaled by 0.7, it comes
    // to about 2e-6, far below the 2e-4 tolerance the test uses.
    const float specular = std::pow(0.8f / std::sqrt(0.09f + 0.25f + 0.64f), 60.0f) * 0.7f;
    // Coverage is 0 at or below Luma_Gate and 1 from Luma_Gate + 0.08 upward. It becomes the alpha
    // and also premultiplies the colour.
    const float m = smoothstepRef(param("Luma_Gate"), param("Luma_Gate") + 0.08f, L);
    std::array<float, 4> out{0, 0, 0, m};
    for (int k = 0; k < 3; ++k) {
        const float gold = (kRamp[i][k] + (kRamp[i + 1][k] - kRamp[i][k]) * (env - i)) * 1.15f + specular;
        // Brightness grows with luma; L = 0.6 gives a factor of 1.11. The result is clamped to 1
        // before being multiplied by coverage, so each colour channel stays at or below the alpha.
        out[k] = std::fmin(gold * (0.45f + 1.1f * L), 1.0f) * m;
    }
    return out;
}

}  // namespace

TEST(GoldShader, AssembledEffectCompilesAndLinksOnGLSL410) {
    ASSERT_TRUE(orvo::test::ensureGLContext());
    // goldProgram itself records the compile log on failure; this line only fails the test.
    EXPECT_NE(goldProgram(), 0u);
}

TEST(GoldShader, EveryWrapperBranchAndMemoryVariantCompiles) {
    ASSERT_TRUE(orvo::test::ensureGLContext());
    // All switches on: the wrapper then names Studio_3D and brandScreen.
    std::vector<std::string> parameters = goldParameterNames();
    // Turning make3D on makes the wrapper refer to Studio_3D, so the kit-like prefix must declare
    // it as well.
    parameters.push_back("Studio_3D");
    const std::string prefix = kitLikePrefix(parameters);
    EffectSwitches all;
    // The chained assignment turns on all four switches.
    all.genericInertia = all.make3D = all.motionReveal = all.brand = true;
    // Definitions of fxPre and fxState are appended to the Gold source. This gives the pre-pass
    // and state-pass texts these functions to assemble around, and the calls inside them (fbm2,
    // snoise, stateAt, preCell, echoAt) must resolve against the assembled text.
    const std::string source = std::string(orvo::shaders::kGoldSource) +
                               "vec4 fxPre(vec2 p) { return vec4(fbm2(p * 4.0), snoise(vec3(p, time)), 0.0, 1.0); }\n"
                               "vec4 fxState(vec2 p) { return stateAt(p) * 0.9 + preCell(p) + echoAt(1, p); }\n";
    const struct {
        const char* what;
        std::string text;
    } variants[] = {
        {"effect with every switch", orvo::framework::assembleEffectText(source, all).text},
        {"pre-pass", orvo::framework::assemblePrePassText(source).text},
        {"state pass", orvo::framework::assembleStatePassText(source).text},
    };
    for (const auto& v : variants) {
        std::string log;
        // Each variant is compiled on its own behind the same prefix, so a failure names the
        // variant together with its log.
        GLuint program = compileProgram(kKitLikeVertexShader, prefix + v.text, &log);
        EXPECT_NE(program, 0u) << v.what << "\n" << log;
        // GL ignores glDeleteProgram(0), so a failed compile needs no special case here.
        glDeleteProgram(program);
    }
}

TEST(GoldShader, CompileErrorLineIsNamedBySection) {
    ASSERT_TRUE(orvo::test::ensureGLContext());
    const std::string source = "void main() {\n"
                               "    fragColor = vec4(1.0);\n"
                               "    float broken = undeclaredThing;\n"
                               "}\n";
    const AssembledText assembled = orvo::framework::assembleEffectText(source, EffectSwitches());
    const std::string prefix = kitLikePrefix(goldParameterNames());
    std::string log;
    GLuint program = compileProgram(kKitLikeVertexShader, prefix + assembled.text, &log);
    // A compile is required to fail, otherwise there is no error line to map.
    ASSERT_EQ(program, 0u);
    // Mesa reports "0:LINE(COLUMN): error: ...".
    std::smatch match;
    ASSERT_TRUE(std::regex_search(log, match, std::regex(R"((\d+):(\d+)\(\d+\): error)"))) << log;
    const int line = std::stoi(match[2]);
    // placeOfLine takes away the prefix's line count and then maps what is left onto the sections
    // of the assembled text.
    EXPECT_EQ(orvo::framework::placeOfLine(assembled, lineCount(prefix), line),
              (orvo::diagnostics::SourcePlace{"effect source", 3})) << log;
}

TEST(GoldEffect, MixZeroGivesTheInputPicture) {
    ASSERT_TRUE(orvo::test::ensureGLContext());
    // Every channel is scaled by the alpha a = (x + 1) / 32, and the colour factors stay below 1,
    // so the input is already premultiplied. The rightmost column, x = 31, has a = 1.
    GLuint input = picture([](int x, int y) {
        const float a = (x + 1) / float(kWidth);
        return std::array<float, 4>{a * x / kWidth, a * y / kHeight, a * 0.5f, a};
    });
    GLuint field = orvo::test::makeTextureRGBA32F(1, 1, {1, 1, 1, 0.5f});
    ProbeSettings settings = goldSettings(input, field);
    // Mix 0 must reproduce the input to within 1e-5, even with the 3D rim and volume turned up and
    // time away from 0.
    settings.parameters["Mix"] = 0;
    settings.parameters["Rim_3D"] = 1;
    settings.parameters["Volume_3D"] = 1;
    settings.time = 3;
    const std::vector<float> out = orvo::test::drawEffect(goldProgram(), kWidth, kHeight, settings);
    const std::vector<float> in = orvo::test::readTextureFloat(input, kWidth, kHeight);
    ASSERT_EQ(out.size(), in.size());
    // Comparing all 2304 floats checks every channel of every pixel against what the input texture
    // reads back.
    for (std::size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(out[i], in[i], 1e-5f) << "value " << i;
    glDeleteTextures(1, &input);
    glDeleteTextures(1, &field);
}

TEST(GoldEffect, NoMaskGivesTransparentBlack) {
    ASSERT_TRUE(orvo::test::ensureGLContext());
    // Alpha 0 with colour left in the channels: the host's key says nobody is there.
    GLuint input = picture([](int x, int y) { return std::array<float, 4>{0.9f, 0.5f, x / float(kWidth), 0}; });
    GLuint field = orvo::test::makeTextureRGBA32F(1, 1, {0, 0, 0, 0});
    const std::vector<float> out = orvo::test::drawEffect(goldProgram(), kWidth, kHeight, goldSettings(input, field));
    // Every channel must be exactly 0, not just small.
    for (float v : out) ASSERT_EQ(v, 0.0f);
    glDeleteTextures(1, &input);
    glDeleteTextures(1, &field);
}

TEST(GoldEffect, UniformPictureGivesOneGoldThatPulsesWithFlowTime) {
    ASSERT_TRUE(orvo::test::ensureGLContext());
    const float L = 0.6f;
    GLuint input = picture([L](int, int) { return std::array<float, 4>{L, L, L, 1}; });
    // The field's alpha is set to the picture's luma.
    GLuint field = orvo::test::makeTextureRGBA32F(1, 1, {1, 1, 1, L});
    ProbeSettings settings = goldSettings(input, field);
    std::vector<float> reds;
    for (float time : {0.0f, 5.0f, 10.0f}) {
        settings.time = time;
        // The expected colour is recomputed for each time, because the reference's phase depends
        // on time × Flow.
        const std::array<float, 4> expected = uniformGold(L, settings);
        const std::vector<float> out = orvo::test::drawEffect(goldProgram(), kWidth, kHeight, settings);
        // i % 4 picks the channel of the flat index, since uniformGold gives one RGBA for the
        // whole picture.
        for (std::size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], expected[i % 4], 2e-4f) << "time " << time << ", value " << i;
        reds.push_back(out[0]);
    }
    // Red at time 5 or time 10 must differ from red at time 0 by more than 0.01 in total;
    // otherwise the pulse is not moving.
    EXPECT_GT(std::fabs(reds[1] - reds[0]) + std::fabs(reds[2] - reds[0]), 0.01f) << "the gold pulses as time runs";

    settings.parameters["Flow"] = 0;
    settings.time = 0;
    const std::vector<float> still = orvo::test::drawEffect(goldProgram(), kWidth, kHeight, settings);
    settings.time = 2.7f;
    // The two draws are compared as exact float vectors, so with Flow 0 even a tiny drift across
    // time fails.
    EXPECT_EQ(orvo::test::drawEffect(goldProgram(), kWidth, kHeight, settings), still) << "Flow 0 stands still";
    settings.parameters["Hue"] = 0.9f;
    // The settings are the same except for Hue, and the output must still match bit for bit.
    EXPECT_EQ(orvo::test::drawEffect(goldProgram(), kWidth, kHeight, settings), still) << "Hue changes nothing";
    glDeleteTextures(1, &input);
    glDeleteTextures(1, &field);
}

TEST(GoldEffect, LumaGateDecidesCoveragePerPixel) {
    ASSERT_TRUE(orvo::test::ensureGLContext());
    // Left half at the gate (luma 0.1), right half 0.08 above it.
    GLuint input = picture([](int x, int) {
        // 0.1 sits on the gate, where coverage is 0, and 0.18 is 0.08 above it, where coverage is
        // 1. The split falls at column 16.
        const float v = x < kWidth / 2 ? 0.1f : 0.18f;
        return std::array<float, 4>{v, v, v, 1};
    });
    GLuint field = orvo::test::makeTextureRGBA32F(1, 1, {1, 1, 1, 0.14f});
    const std::vector<float> out = orvo::test::drawEffect(goldProgram(), kWidth, kHeight, goldSettings(input, field));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Row y and column x of the flat RGBA output, with four floats per pixel.
            const float* p = &out[(static_cast<std::size_t>(y) * kWidth + x) * 4];
            ASSERT_NEAR(p[3], x < kWidth / 2 ? 0.0f : 1.0f, 1e-4f) << x << ", " << y;
            // Premultiplied colour never exceeds alpha, so on the left half, where alpha is 0,
            // every channel must be 0.
            for (int k = 0; k < 3; ++k) ASSERT_LE(p[k], p[3]) << "premultiplied at " << x << ", " << y;
        }
    glDeleteTextures(1, &input);
    glDeleteTextures(1, &field);
}

// A host may report a viewport of 0 x 0 (a resize) and hand in a float picture holding NaN:
// every division by the resolution reads a 0 as 1, and every output stays a valid colour. ASPECT
// is resolution.x / max(resolution.y, 1) as the library defines it, so the reference that must
// draw the same is a viewport of 0 x 1.
TEST(GoldEffect, ZeroResolutionAndNaNPixelsGiveValidColour) {
    ASSERT_TRUE(orvo::test::ensureGLContext());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    GLuint input = picture([nan](int x, int y) {
        // Only the pixel at (5, 5) is NaN in all four channels; the rest is an opaque ramp.
        if (x == 5 && y == 5) return std::array<float, 4>{nan, nan, nan, nan};
        const float v = 0.2f + 0.6f * x / kWidth;
        return std::array<float, 4>{v, v * 0.9f, v * (y % 3) * 0.3f, 1};
    });
    // A 2 x 1 field, so the mask field varies across the picture instead of being one constant
    // texel.
    GLuint field = orvo::test::makeTextureRGBA32F(2, 1, {1, 0.4f, 0.6f, 0.5f, 0, 0.6f, 0.45f, 0.2f});
    ProbeSettings settings = goldSettings(input, field);
    settings.parameters["Rim_3D"] = 0.8f;
    settings.parameters["Volume_3D"] = 0.5f;
    // The reference viewport is 0 x 1. With the 0-read-as-1 rule both axes divide by 1 there, the
    // same as in the 0 x 0 case.
    settings.resolution[0] = 0;
    settings.resolution[1] = 1;
    const std::vector<float> onePixel = orvo::test::drawEffect(goldProgram(), kWidth, kHeight, settings);
    settings.resolution[0] = settings.resolution[1] = 0;
    const std::vector<float> zero = orvo::test::drawEffect(goldProgram(), kWidth, kHeight, settings);
    // Exact equality: reading 0 as 1 must give the very same values that a real 1 gives.
    EXPECT_EQ(zero, onePixel);
    for (std::size_t i = 0; i < zero.size(); i += 4) {
        // This covers the NaN pixel too: no channel anywhere may come out as NaN or infinity.
        ASSERT_TRUE(std::isfinite(zero[i]) && std::isfinite(zero[i + 1]) && std::isfinite(zero[i + 2]) &&
                    std::isfinite(zero[i + 3])) << "pixel " << i / 4;
        for (int k = 0; k < 3; ++k) ASSERT_LE(zero[i + k], zero[i + 3]) << "premultiplied at pixel " << i / 4;
    }
    glDeleteTextures(1, &input);
    glDeleteTextures(1, &field);
}
