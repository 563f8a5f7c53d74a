/*
 * Checks how an effect's GLSL is assembled into one compilable text. It starts with a head of
 * switch defines and declarations, then the safe-math library as written. After that, the common
 * library, the effect source and a wrapper main go through the safe-math rewrite together. The
 * assembly records chunks, each a named run of lines, and placeOfLine uses them to turn a driver's
 * line number into a section and line; this relies on the rewrite keeping every line on its
 * number. Pre-pass and state-pass texts follow the same scheme with their own define and main.
 */
#include "framework/effect_assembly.h"
#include "shaders/common_library.h"
#include "support/common_library_text.h"
#include "support/shader_failure_printing.h"
#include "shaders/gold_source.h"
#include "shaders/safe_math_library.h"
#include "shaders/safe_math_rewrite.h"

#include <gtest/gtest.h>

#include <string>

using orvo::framework::AssembledText;
using orvo::framework::EffectSwitches;

namespace {

// Uses i_uv inside an identifier and inside a comment, and calls pow, so the tests can see how far
// the i_uv redirect reaches and that pow is rewritten.
const char* const kTinySource = "uniform float Gain;\n"
                                "void main() {\n"
                                "    vec2 foo_i_uv = i_uv;\n"
                                "    fragColor = vec4(pow(foo_i_uv.x, Gain)); // reads i_uv\n"
                                "}\n";

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    // Searching resumes one character after each match, so overlapping matches count: aa occurs
    // twice in aaa.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// make3D and brand stay at their defaults, which the gold head shows as 0.
EffectSwitches goldSwitches() {
    EffectSwitches s;
    s.genericInertia = true;
    s.motionReveal = true;
    return s;
}

// The part of an assembled text after the unrewritten safe-math library.
std::string rewrittenPart(const std::string& text) {
    const std::size_t at = text.find(orvo::shaders::kSafeMathLibrary);
    // Empty when the library is missing, so the later comparisons fail instead of reading from a
    // wrong place.
    return at == std::string::npos ? std::string() : text.substr(at + std::string(orvo::shaders::kSafeMathLibrary).size());
}

}  // namespace

TEST(EffectAssembly, GoldTextStartsWithItsSwitchesAndDeclarationsThenTheSafeMathLibrary) {
    const AssembledText gold = orvo::framework::assembleEffectText(orvo::shaders::kGoldSource, goldSwitches());
    const std::string head = "#define FX_GENERIC_INERTIA 1\n"
                             "#define FX_MAKE_3D 0\n"
                             "#define FX_MOTION_REVEAL 1\n"
                             "#define FX_BRAND 0\n"
                             "vec2 fxUV;\n"
                             "vec2 fxUV0;\n"
                             "uniform sampler2D revealField;\n"
                             "uniform sampler2D inertiaField;\n"
                             "uniform float fxInertiaPre;\n";
    // The four defines come in this order with 1 or 0 each; in the gold text, the declarations run
    // through fxInertiaPre before the library starts.
    ASSERT_EQ(gold.text.substr(0, head.size()), head);
    const std::string library = orvo::shaders::kSafeMathLibrary;
    EXPECT_EQ(gold.text.substr(head.size(), library.size()), library);

    EffectSwitches inverted;
    inverted.make3D = true;
    inverted.brand = true;
    const std::string other = orvo::framework::assembleEffectText(kTinySource, inverted).text;
    // rfind from position 0 only tests whether the text starts with the given head.
    EXPECT_EQ(other.rfind("#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 0\n"
                          "#define FX_BRAND 1\nvec2 fxUV;\n",
                          0),
              0u);
}

TEST(EffectAssembly, RewritesTheCommonLibrarySourceAndWrapperAsOneText) {
    const std::string text = orvo::framework::assembleEffectText(kTinySource, goldSwitches()).text;
    const std::string rest = rewrittenPart(text);
    const std::string library = orvo::shaders::rewriteSafeMath(orvo::test::commonLibraryText());
    ASSERT_EQ(rest.substr(0, library.size()), library);
    // Rewriting again changes nothing, so no call is left in the rewritten part for the rewrite to
    // act on.
    EXPECT_EQ(orvo::shaders::rewriteSafeMath(rest), rest);
    // The source's call went through the rewrite, the wrapper follows the source and is the entry.
    EXPECT_NE(rest.find("fragColor = vec4(fxPow(foo_fxUV.x, Gain));"), std::string::npos);
    // The wrapper main comes after fxMainOrvo, the renamed effect main, so the definition precedes
    // the call.
    EXPECT_LT(rest.find("void fxMainOrvo()"), rest.find("void main()"));
    EXPECT_NE(rest.find("fxMainOrvo();"), std::string::npos);
}

TEST(EffectAssembly, RenamesTheFirstExactMainOnly) {
    struct Case {
        const char* what;
        std::string source;
        int fxMains;    // definitions of fxMainOrvo
        int plainMains; // "void main(" in the whole text, the wrapper's included
    };
    // Only the exact text void main() is renamed. With a space, the source's main stays as it is,
    // and in the last case the second main sits in a comment. plainMains counts the wrapper's main
    // too, so 1 means the wrapper's alone.
    const Case cases[] = {
        {"ordinary main", "void main() { fragColor = vec4(1.0); }\n", 1, 1},
        {"space before the parenthesis keeps main", "void main () { fragColor = vec4(1.0); }\n", 0, 1},
        {"no main at all", "float f() { return 1.0; }\n", 0, 1},
        {"only the first of two", "void main() {}\n// void main()\n", 1, 2},
    };
    for (const Case& c : cases) {
        const std::string text = orvo::framework::assembleEffectText(c.source, goldSwitches()).text;
        EXPECT_EQ(occurrences(text, "void fxMainOrvo()"), c.fxMains) << c.what;
        EXPECT_EQ(occurrences(text, "void main("), c.plainMains) << c.what;
    }
    const std::string spaced = orvo::framework::assembleEffectText("void main () {}\n", goldSwitches()).text;
    EXPECT_NE(spaced.find("void main () {}"), std::string::npos);
}

TEST(EffectAssembly, RedirectsEveryIUvOfTheEffectSourceOnly) {
    const AssembledText assembled = orvo::framework::assembleEffectText(kTinySource, goldSwitches());
    const std::string& text = assembled.text;
    EXPECT_NE(text.find("vec2 foo_fxUV = fxUV;"), std::string::npos);
    EXPECT_NE(text.find("// reads fxUV"), std::string::npos);
    // Every i_uv of the effect source becomes fxUV, inside identifiers and comments as well, so
    // the original name is gone from the source.
    EXPECT_EQ(text.find("foo_i_uv"), std::string::npos);
    // The wrapper main keeps the undisplaced coordinate.
    EXPECT_NE(text.find("fxUV = i_uv;"), std::string::npos);
    EXPECT_NE(text.find("fxUV0 = i_uv;"), std::string::npos);

    const AssembledText gold = orvo::framework::assembleEffectText(orvo::shaders::kGoldSource, goldSwitches());
    // The gold source also reads its coordinate through fxUV.
    EXPECT_NE(gold.text.find("vec2 uv = fxUV / maxUV;"), std::string::npos);
}

TEST(EffectAssembly, ChunksNameTheSectionsInOrderAndCoverEveryLine) {
    const AssembledText gold = orvo::framework::assembleEffectText(orvo::shaders::kGoldSource, goldSwitches());
    std::vector<std::string> expected = {"framework switches and declarations", "safe-math library"};
    for (const auto& section : orvo::shaders::commonLibrarySections()) expected.push_back(section.name);
    expected.push_back("Velk helpers");
    expected.push_back("effect source");
    expected.push_back("framework main");
    std::vector<std::string> names;
    int next = 1;
    for (const auto& chunk : gold.chunks) {
        names.push_back(chunk.name);
        EXPECT_EQ(chunk.firstLine, next) << chunk.name;
        next = chunk.firstLine + chunk.lineCount;
    }
    EXPECT_EQ(names, expected);
    // The last chunk ends on the text's final newline, so every line belongs to exactly one chunk.
    EXPECT_EQ(next - 1, occurrences(gold.text, "\n"));
    EXPECT_EQ(expected[2], "common banner");
    EXPECT_EQ(std::string(orvo::shaders::commonLibrarySections().front().text), "// OrvoFX common\n");
}

TEST(EffectAssembly, DescribesACompiledLineBySectionAndLine) {
    const AssembledText assembled = orvo::framework::assembleEffectText(kTinySource, goldSwitches());
    // A prefix of 12 lines ahead of the assembled text, which placeOfLine reports as the kit
    // header and parameter uniforms section.
    const int prefix = 12;
    int sourceFirst = 0;
    for (const auto& chunk : assembled.chunks)
        if (chunk.name == "effect source") sourceFirst = chunk.firstLine;
    ASSERT_GT(sourceFirst, 0);
    using Place = orvo::diagnostics::SourcePlace;
    EXPECT_EQ(orvo::framework::placeOfLine(assembled, prefix, 3), (Place{"kit header and parameter uniforms", 3}));
    EXPECT_EQ(orvo::framework::placeOfLine(assembled, prefix, prefix + 1), (Place{"framework switches and declarations", 1}));
    EXPECT_EQ(orvo::framework::placeOfLine(assembled, prefix, prefix + sourceFirst + 3), (Place{"effect source", 4}));
    EXPECT_EQ(orvo::framework::placeOfLine(assembled, prefix, prefix + sourceFirst + 5), (Place{"framework main", 1}));

    // The same line number lands on the same text before and after the rewrite.
    std::size_t at = 0;
    for (int line = 1; line < sourceFirst + 3; ++line) at = assembled.text.find('\n', at) + 1;
    EXPECT_EQ(assembled.text.compare(at, 32, "    fragColor = vec4(fxPow(foo_f"), 0);
}

TEST(EffectAssembly, PrePassAndStatePassTexts) {
    const std::string source = "vec4 fxPre(vec2 p) { return vec4(i_uv, p); }\n"
                               "vec4 fxState(vec2 p) { return vec4(sqrt(p.x)); }\n"
                               "void main() { fragColor = vec4(i_uv, 0.0, 1.0); }\n";
    struct Case {
        AssembledText assembled;
        const char* define;
        const char* main;
        const char* lastChunk;
    };
    const Case cases[] = {
        {orvo::framework::assemblePrePassText(source), "#define FX_PRE 1\n",
         "fragColor = clamp(fxPre(i_uv / maxUV), -65000.0, 65000.0);", "pre-pass main"},
        {orvo::framework::assembleStatePassText(source), "#define FX_STATE 1\n",
         "fragColor = clamp(fxState(i_uv / maxUV), 0.0, 65000.0);", "state-pass main"},
    };
    for (const Case& c : cases) {
        const std::string& text = c.assembled.text;
        // These texts have a single define and no inertia declarations, but keep the fxUV, fxUV0
        // and revealField declarations and the safe-math library.
        const std::string head = std::string(c.define) + "vec2 fxUV;\nvec2 fxUV0;\nuniform sampler2D revealField;\n" +
                                 orvo::shaders::kSafeMathLibrary;
        EXPECT_EQ(text.substr(0, head.size()), head) << c.define;
        EXPECT_EQ(text.find("FX_GENERIC_INERTIA"), std::string::npos);
        EXPECT_EQ(text.find("inertiaField"), std::string::npos);
        // The source keeps i_uv and its main is set aside; the rewrite reached it.
        EXPECT_NE(text.find("return vec4(i_uv, p);"), std::string::npos);
        EXPECT_NE(text.find("void fxUnusedMainOrvo() { fragColor = vec4(i_uv, 0.0, 1.0); }"), std::string::npos);
        EXPECT_NE(text.find("vec4(fxSqrt(p.x))"), std::string::npos);
        // The pre-pass output is clamped to -65000..65000 and the state-pass output to 0..65000.
        EXPECT_NE(text.find(c.main), std::string::npos);
        EXPECT_EQ(occurrences(text, "void main()"), 1);
        EXPECT_EQ(c.assembled.chunks.back().name, c.lastChunk);
    }
}

TEST(GoldSource, IsAnOrdinaryEffectThatLeavesInertiaToTheFramework) {
    const std::string gold = orvo::shaders::kGoldSource;
    EXPECT_EQ(gold.find("bodyVel"), std::string::npos);
    EXPECT_EQ(gold.find("inertia"), std::string::npos);
    EXPECT_EQ(occurrences(gold, "void main()"), 1);
    EXPECT_NE(gold.find("fragColor = finish("), std::string::npos);
    // The helpers section is framed by its banners and comes first.
    EXPECT_EQ(gold.rfind("// Velk helpers\n", 0), 0u);
    // Each helper must appear before the end banner, and each gold-specific definition after it.
    const std::size_t end = gold.find("// end Velk helpers\n");
    ASSERT_NE(end, std::string::npos);
    for (const char* helper : {"#define SETUP", "vec3 S(", "float LU(", "float tick(", "float grain(", "vec3 rgb2hsv(",
                               "vec3 hsv2rgb(", "vec3 hueRGB(", "float contrastF(", "float edgeMag(", "vec3 blurR(",
                               "vec2 vor(", "vec4 finish("})
        EXPECT_LT(gold.find(helper), end) << helper;
    for (const char* look : {"float hAt(", "const vec3 GOLDR[16]", "vec3 GOLDR_at(", "vec4 rimTube(", "void main()"})
        EXPECT_GT(gold.find(look), end) << look;
}
