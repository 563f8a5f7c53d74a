// The assembled effect texts compile and link on the 4.1 core context behind a kit-like header,
// and a compile error in them is named by section.
#include "framework/effect_assembly.h"
#include "shaders/gold_source.h"
#include "support/gl_test_context.h"
#include "support/glsl_eval.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

using orvo::framework::AssembledText;
using orvo::framework::EffectSwitches;
using orvo::test::compileProgram;
using orvo::test::goldParameterNames;
using orvo::test::kitLikePrefix;
using orvo::test::kKitLikeVertexShader;

namespace {

int lineCount(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

}  // namespace

TEST(GoldShader, AssembledEffectCompilesAndLinksOnGLSL410) {
    ASSERT_TRUE(orvo::test::ensureGLContext());
    EffectSwitches gold;
    gold.genericInertia = true;
    gold.motionReveal = true;
    const AssembledText assembled = orvo::framework::assembleEffectText(orvo::shaders::kGoldSource, gold);
    std::string log;
    GLuint program = compileProgram(kKitLikeVertexShader, kitLikePrefix(goldParameterNames()) + assembled.text, &log);
    EXPECT_NE(program, 0u) << log;
    glDeleteProgram(program);
}

TEST(GoldShader, EveryWrapperBranchAndMemoryVariantCompiles) {
    ASSERT_TRUE(orvo::test::ensureGLContext());
    // All switches on: the wrapper then names Studio_3D and brandScreen.
    std::vector<std::string> parameters = goldParameterNames();
    parameters.push_back("Studio_3D");
    const std::string prefix = kitLikePrefix(parameters);
    EffectSwitches all;
    all.genericInertia = all.make3D = all.motionReveal = all.brand = true;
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
        GLuint program = compileProgram(kKitLikeVertexShader, prefix + v.text, &log);
        EXPECT_NE(program, 0u) << v.what << "\n" << log;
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
    ASSERT_EQ(program, 0u);
    // Mesa reports "0:LINE(COLUMN): error: ...".
    std::smatch match;
    ASSERT_TRUE(std::regex_search(log, match, std::regex(R"((\d+):(\d+)\(\d+\): error)"))) << log;
    const int line = std::stoi(match[2]);
    EXPECT_EQ(orvo::framework::describeLine(assembled, lineCount(prefix), line), "effect source, line 3") << log;
}
