/*
 * Tests the text rewrite that renames calls of risky GLSL built-ins to their fx-prefixed versions,
 * and checks the text of the guarded library. A table of input and expected pairs is run twice per
 * row: once on the input and once on the expected text, so each row also shows that the rewrite
 * changes nothing on a second run. A second test rewrites the shipped common library joined with
 * the gold source and checks that the result is stable and keeps no plain call. A third test reads
 * the definition lines of the safe math library and compares them, in order, with a fixed list.
 */
#include "shaders/gold_source.h"
#include "shaders/safe_math_library.h"
#include "shaders/safe_math_rewrite.h"
#include "support/common_library_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using orvo::shaders::rewriteSafeMath;

namespace {

// One table row: what labels the row in a failure message, input goes to rewriteSafeMath, and
// expected is the exact text it must return.
struct RewriteCase {
    const char* what;
    std::string input;
    std::string expected;
};

// The rows pin down when a name is renamed. It must not follow a letter, digit, underscore or full
// stop, and it must not be continued by letters. Only spaces or tabs may stand before its opening
// parenthesis. A line break there, a bare name, or the end of the text leaves it alone. Comments
// are not skipped. The guarded names spell the built-in with a capital, so they never match again.
const RewriteCase kRewriteCases[] = {
    {"a call keeps its arguments and spacing", "x = smoothstep( a,b ,c );", "x = fxSmoothstep( a,b ,c );"},
    {"every risky name at once",
     "normalize(v) sqrt(x) pow(a, b) atan(y, x) log2(x) log(x)",
     "fxNormalize(v) fxSqrt(x) fxPow(a, b) fxAtan(y, x) fxLog2(x) fxLog(x)"},
    {"spaces and tabs before the parenthesis", "pow \t (a, b)", "fxPow \t (a, b)"},
    {"a line break before the parenthesis", "pow\n(a, b)", "pow\n(a, b)"},
    {"a blank then a line break", "pow \n(a, b)", "pow \n(a, b)"},
    {"bare name without a call", "#define smoothstep_edge 1\nfloat smoothstep;", "#define smoothstep_edge 1\nfloat smoothstep;"},
    {"after a full stop", "v.pow(x)", "v.pow(x)"},
    {"after an underscore", "my_pow(x)", "my_pow(x)"},
    {"after a digit", "x2pow(x)", "x2pow(x)"},
    {"after a letter", "mypow(x)", "mypow(x)"},
    {"name continued by letters", "powder(x) sqrtf(x)", "powder(x) sqrtf(x)"},
    {"after an operator, a parenthesis and a blank", "a*pow(b,c)+(pow(d,e)) pow(f,g)",
     "a*fxPow(b,c)+(fxPow(d,e)) fxPow(f,g)"},
    {"at the very start", "sqrt(x)", "fxSqrt(x)"},
    {"name as the last bytes", "y = sqrt", "y = sqrt"},
    {"name followed only by blanks", "y = sqrt \t ", "y = sqrt \t "},
    {"inversesqrt stays", "inversesqrt(x) + sqrt(y)", "inversesqrt(x) + fxSqrt(y)"},
    {"log2 then log", "log2(a) * log(b)", "fxLog2(a) * fxLog(b)"},
    {"log then log2", "log(a) * log2(b)", "fxLog(a) * fxLog2(b)"},
    {"guarded names pass through", "fxPow(a, b) fxSmoothstep(0.0, 1.0, x) fxLog2(y)",
     "fxPow(a, b) fxSmoothstep(0.0, 1.0, x) fxLog2(y)"},
    {"inside a comment", "// pow(x, 2)", "// fxPow(x, 2)"},
    {"search goes on after a non-match in the same word", "powpow(x) pow(y)", "powpow(x) fxPow(y)"},
    {"adjacent calls", "sqrt(sqrt(x))", "fxSqrt(fxSqrt(x))"},
    {"empty text", "", ""},
};

}  // namespace

// The second check runs on the already rewritten text; a rewrite that matched its own output would
// turn fxPow into a doubled prefix and fail here.
TEST(SafeMathRewrite, RenamesOnlyCallsOfRiskyBuiltIns) {
    for (const RewriteCase& c : kRewriteCases) {
        EXPECT_EQ(rewriteSafeMath(c.input), c.expected) << c.what;
        EXPECT_EQ(rewriteSafeMath(c.expected), c.expected) << c.what << " (second run)";
    }
}

TEST(SafeMathRewrite, IsIdempotentOnTheShippedShaderTexts) {
    const std::string once = rewriteSafeMath(orvo::test::commonLibraryText() + orvo::shaders::kGoldSource);
    EXPECT_EQ(rewriteSafeMath(once), once);
    // The rewritten text must contain at least one fxSmoothstep call, which shows the rewrite
    // reached the shipped text at all.
    EXPECT_NE(once.find("fxSmoothstep("), std::string::npos);
    // Neither text keeps a plain call of a guarded built-in.
    for (const char* plain : {" smoothstep(", " normalize(", " sqrt(", " pow(", " log(", "(pow(", "(sqrt("})
        EXPECT_EQ(once.find(plain), std::string::npos) << plain;
}

// The match is exact and ordered, so adding, removing or reordering an overload in the library
// means editing this list too.
TEST(SafeMathLibrary, DeclaresExactlyTheGuardedOverloadsInOrder) {
    const std::vector<std::string> expected = {
        "float fxPow(float x, float y)", "vec2 fxPow(vec2 x, vec2 y)", "vec3 fxPow(vec3 x, vec3 y)",
        "vec4 fxPow(vec4 x, vec4 y)", "float fxSqrt(float x)", "vec2 fxSqrt(vec2 x)", "vec3 fxSqrt(vec3 x)",
        "vec4 fxSqrt(vec4 x)", "float fxLog(float x)", "vec3 fxLog(vec3 x)", "float fxLog2(float x)",
        "vec3 fxLog2(vec3 x)", "float fxAtan(float y, float x)", "float fxAtan(float yx)",
        "vec2 fxNormalize(vec2 v)", "vec3 fxNormalize(vec3 v)", "vec4 fxNormalize(vec4 v)",
        "float fxSmoothstep(float a, float b, float x)", "vec2 fxSmoothstep(float a, float b, vec2 x)",
        "vec3 fxSmoothstep(float a, float b, vec3 x)", "vec4 fxSmoothstep(float a, float b, vec4 x)",
        "vec2 fxSmoothstep(vec2 a, vec2 b, vec2 x)", "vec3 fxSmoothstep(vec3 a, vec3 b, vec3 x)",
        "vec4 fxSmoothstep(vec4 a, vec4 b, vec4 x)"};
    // Every definition starts a line with its result type.
    std::vector<std::string> declared;
    std::istringstream lines(orvo::shaders::kSafeMathLibrary);
    for (std::string line; std::getline(lines, line);) {
        // rfind(prefix, 0) == 0 tests whether the line starts with the prefix; substr then keeps
        // everything up to and including the first closing parenthesis, so a line starting with
        // vec3 fxLog(vec3 x) keeps just that. A matching line with no parenthesis gives npos + 1,
        // which is 0, and so an empty entry.
        const bool startsDefinition = line.rfind("float ", 0) == 0 || line.rfind("vec", 0) == 0;
        if (startsDefinition) declared.push_back(line.substr(0, line.find(')') + 1));
    }
    EXPECT_EQ(declared, expected);
    // The bodies call the plain built-ins, which is why this text is never rewritten.
    const std::string library = orvo::shaders::kSafeMathLibrary;
    // Rewriting must change the library, which shows its bodies call the plain built-ins;
    // rewritten, the body of fxPow would call fxPow, itself.
    EXPECT_NE(rewriteSafeMath(library), library);
}
