// ISF files read for a plugin, with no GL: the size expressions of passes, the role a file takes
// and what a host cannot feed, version 1's keys, and the old GLSL rewritten for 4.10 core.
#include "isf/isf_file.h"
#include "isf/isf_glsl.h"
#include "isf/size_expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace {

using namespace orvo::isf;

// Parses and evaluates in one call for the tables. It copies the parse error out and returns NaN
// when parsing fails, so that row fails visibly.
double evaluate(const std::string& text, const std::map<std::string, double>& values, std::string* error = nullptr) {
    std::string why;
    const SizeExpression e = SizeExpression::parse(text, &why);
    if (error) *error = why;
    if (e.empty()) return NAN;
    // The lookup reports whether it knows the name, and if so writes the value through the
    // pointer. Names missing from the map answer false.
    return e.evaluate([&](std::string_view name, double* value) {
        const auto found = values.find(std::string(name));
        if (found == values.end()) return false;
        *value = found->second;
        return true;
    });
}

// Worked rows: max(8.0, floor(640 × 0.5)) = 320. clamp(640, 0, 100) + ceil(0.2) + round(2.5) +
// abs(-1) = 100 + 1 + 3 + 1 = 105, so round goes half away from zero. mod(-1, 3) is 2, taking the
// divisor's sign, while 7 % 4 is 3. Comparisons and logic yield 1 or 0, and pi and e are known
// constants.
TEST(IsfSizeExpression, EvaluatesTheCollectionsFormsAndMore) {
    const std::map<std::string, double> v{{"WIDTH", 640}, {"HEIGHT", 360}, {"buffQuality", 0.5}, {"steps", 3}};
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"floor($WIDTH/4.0)", 160},
        {"floor($HEIGHT/12.0)", 30},
        {"$WIDTH/2.0", 320},
        {"max(8.0,floor($WIDTH*$buffQuality))", 320},
        {"floor($WIDTH*min((0.3),1.0))", 192},
        {"max($WIDTH / 486.0, 1.0)", 640.0 / 486.0},
        {"max($WIDTH / 4860.0, 1.0)", 1},
        {"512", 512},
        {"1", 1},
        {"-2^2", -4},  // power binds tighter than unary minus
        {"2^3^2", 512},  // and is right-associative
        {"1 + 2 * 3 - 4 / 2", 5},
        {"($steps > 2) ? $WIDTH : $HEIGHT", 640},
        {"$steps == 3 && !($WIDTH < 100) || 0", 1},
        {"clamp($WIDTH, 0, 100) + ceil(0.2) + round(2.5) + abs(-1)", 105},
        {"pow(2, 10) + sqrt(16) + mod(-1, 3) + 7 % 4", 1024 + 4 + 2 + 3},
        {"min(3, 1, 2) + max(3, 9, 2)", 10},
        {"floor(pi) + floor(e)", 5},
        {"  $WIDTH  ", 640},
        {"1e3 + .5", 1000.5},
    };
    // When a row fails, its parse error is printed beside the text.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_DOUBLE_EQ(evaluate(c.text, v, &error), c.value) << c.text << ": " << error;
    }
}

// Every refusal names both a reason and a character position. Names without $ are read as
// functions or constants, so a bare WIDTH is unknown.
TEST(IsfSizeExpression, RefusesMalformedTextWithWhereAndWhy) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "ends too early"},
        {"floor($WIDTH/4.0", "expected \")\""},
        {"$WIDTH +", "ends too early"},
        {"$", "expected a name after $"},
        {"WIDTH/2", "unknown name \"WIDTH\""},
        {"flor(2)", "unknown name \"flor\""},
        {"floor(1, 2)", "floor takes 1 argument"},
        {"max()", "max takes one or more arguments"},
        {"2 ? 3", "expected \":\""},
        {"1 2", "unexpected \"2\""},
        {"#", "unexpected \"#\""},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_TRUE(SizeExpression::parse(c.text, &error).empty()) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << ": " << error;
        EXPECT_NE(error.find("at character"), std::string::npos) << error;
    }
    // Deep nesting is refused, not a stack overflow.
    std::string deep(100000, '(');
    std::string error;
    EXPECT_TRUE(SizeExpression::parse(deep + "1", &error).empty());
    EXPECT_NE(error.find("too deeply nested"), std::string::npos);
}

// variableNames lists each name once, in order of first appearance. With an empty lookup every
// variable reads as zero, so 0 × 0 + 0 = 0.
TEST(IsfSizeExpression, UnknownVariablesAreZeroAndNamesAreListed) {
    std::string error;
    const SizeExpression e = SizeExpression::parse("$WIDTH * $scale + $WIDTH", &error);
    ASSERT_FALSE(e.empty()) << error;
    EXPECT_EQ(e.variableNames(), (std::vector<std::string>{"WIDTH", "scale"}));
    EXPECT_DOUBLE_EQ(e.evaluate({}), 0.0);
}

// Wraps a JSON header in a block comment ahead of a body. The default body writes gl_FragColor,
// the old output name the rewriter replaces.
std::string isf(const std::string& header, const std::string& body = "void main() { gl_FragColor = vec4(1.0); }\n") {
    return "/*" + header + "*/\n" + body;
}

// The role follows the image inputs. One image named inputImage makes a filter; startImage and
// endImage with a float progress make a transition; anything else makes a generator. A second
// image, an image with another name, audio or audioFFT still reads without fault but is
// unsupported. A start and end image without progress fall back to a generator with no host
// pictures. progress is the first parameter even though soft is declared before it.
TEST(IsfFile, RolesComeFromTheInputs) {
    const struct {
        const char* header;
        Role role;
        std::vector<std::string> pictures;
        const char* firstParameter;
        bool supported;
    } cases[] = {
        {R"j({"ISFVSN": "2", "INPUTS": [{"NAME": "inputImage", "TYPE": "image"}, {"NAME": "level", "TYPE": "float"}]})j",
         Role::Filter, {"inputImage"}, "level", true},
        {R"j({"ISFVSN": "2", "INPUTS": [{"NAME": "size", "TYPE": "float"}]})j", Role::Generator, {}, "size", true},
        {R"j({"ISFVSN": "2", "INPUTS": [{"NAME": "startImage", "TYPE": "image"}, {"NAME": "endImage", "TYPE": "image"},
             {"NAME": "soft", "TYPE": "bool"}, {"NAME": "progress", "TYPE": "float"}]})j",
         Role::Transition, {"startImage", "endImage"}, "progress", true},
        {R"j({"ISFVSN": "2", "INPUTS": [{"NAME": "inputImage", "TYPE": "image"}, {"NAME": "maskImage", "TYPE": "image"}]})j",
         Role::Filter, {"inputImage"}, "", false},
        {R"j({"ISFVSN": "2", "INPUTS": [{"NAME": "histogram", "TYPE": "image"}]})j", Role::Generator, {}, "", false},
        {R"j({"ISFVSN": "2", "INPUTS": [{"NAME": "wave", "TYPE": "audio"}]})j", Role::Generator, {}, "", false},
        {R"j({"ISFVSN": "2", "INPUTS": [{"NAME": "fft", "TYPE": "audioFFT", "MAX": 256}]})j", Role::Generator, {}, "", false},
        {R"j({"ISFVSN": "2", "INPUTS": [{"NAME": "startImage", "TYPE": "image"}, {"NAME": "endImage", "TYPE": "image"}]})j",
         Role::Generator, {}, "", false},
    };
    for (const auto& c : cases) {
        const IsfFile file = readIsf("case.fs", isf(c.header));
        EXPECT_FALSE(file.faulty()) << c.header << "\n" << file.describeProblems();
        EXPECT_EQ(file.role, c.role) << c.header;
        EXPECT_EQ(file.hostPictures, c.pictures) << c.header;
        EXPECT_EQ(file.supported(), c.supported) << c.header << ": " << file.describeUnsupported();
        // An empty firstParameter skips the parameter check for that row.
        if (*c.firstParameter) {
            ASSERT_FALSE(file.parameters.empty()) << c.header;
            EXPECT_EQ(file.parameters.front().name, c.firstParameter) << c.header;
        }
    }
}

// Gives one reason per unsupported input, in declaration order, each naming the input's type and
// name.
TEST(IsfFile, UnsupportedInputsSayWhy) {
    const IsfFile file = readIsf("mask.fs", isf(R"j({"ISFVSN": "2", "INPUTS": [
        {"NAME": "inputImage", "TYPE": "image"}, {"NAME": "maskImage", "TYPE": "image"},
        {"NAME": "sound", "TYPE": "audioFFT"}]})j"));
    ASSERT_EQ(file.unsupported.size(), 2u);
    EXPECT_NE(file.unsupported[0].find("image input \"maskImage\""), std::string::npos) << file.unsupported[0];
    EXPECT_NE(file.unsupported[1].find("audioFFT input \"sound\""), std::string::npos) << file.unsupported[1];
}

// Without ISFVSN the file is read as version 1. Its PERSISTENT_BUFFERS mark the passes that draw
// into them as persistent and turn FLOAT into a float target. The buffers' WIDTH and HEIGHT become
// the pass's size text, so the number 8 becomes the text "8". Each size is kept both as text and
// as a parsed expression, and an empty pass object draws to the output.
TEST(IsfFile, PassesWithTargetsSizesAndVersionOneBuffers) {
    const IsfFile file = readIsf("passes.fs", isf(R"j({
        "INPUTS": [{"NAME": "inputImage", "TYPE": "image"}, {"NAME": "quality", "TYPE": "float", "DEFAULT": 0.5}],
        "PERSISTENT_BUFFERS": {"trail": {"FLOAT": true}, "slow": {"WIDTH": "$WIDTH/2", "HEIGHT": 8}},
        "PASSES": [
            {"TARGET": "small", "WIDTH": "floor($WIDTH*$quality)", "HEIGHT": "floor($HEIGHT/4.0)"},
            {"TARGET": "trail"},
            {"TARGET": "slow"},
            {}
        ]})j"));
    ASSERT_FALSE(file.faulty()) << file.describeProblems();
    EXPECT_EQ(file.isfVersion, 1);
    ASSERT_EQ(file.passes.size(), 4u);
    EXPECT_EQ(file.passes[0].target, "small");
    EXPECT_FALSE(file.passes[0].persistent);
    EXPECT_EQ(file.passes[0].widthText, "floor($WIDTH*$quality)");
    EXPECT_FALSE(file.passes[0].width.empty());
    EXPECT_TRUE(file.passes[1].persistent);
    EXPECT_TRUE(file.passes[1].floatTarget);
    EXPECT_TRUE(file.passes[2].persistent);
    EXPECT_EQ(file.passes[2].widthText, "$WIDTH/2");
    EXPECT_EQ(file.passes[2].heightText, "8");
    EXPECT_TRUE(file.passes[3].target.empty());
    // Without PASSES a file has one pass, drawing the output.
    const IsfFile single = readIsf("one.fs", isf(R"j({"ISFVSN": "2"})j"));
    ASSERT_EQ(single.passes.size(), 1u);
    EXPECT_TRUE(single.passes[0].target.empty());
}

// Each problem records a key path, such as PASSES[0].WIDTH or IMPORTED.my picture, plus a message.
// A size using $nothing, which no input declares, is a fault when the file is read. Target and
// input names must be GLSL identifiers and must not clash with an input, an ISF declaration, the
// isf_ prefix or a keyword.
TEST(IsfFile, FaultsNameTheKey) {
    const struct {
        const char* header;
        const char* key;
        const char* message;
    } cases[] = {
        {R"j({"PASSES": [{"TARGET": "a", "WIDTH": "floor($WIDTH/"}]})j", "PASSES[0].WIDTH", "ends too early"},
        {R"j({"PASSES": [{"TARGET": "a", "HEIGHT": "$nothing * 2"}]})j", "PASSES[0].HEIGHT", "$nothing is neither"},
        {R"j({"PASSES": [{"TARGET": "2fast"}]})j", "PASSES[0].TARGET", "not a GLSL identifier"},
        {R"j({"INPUTS": [{"NAME": "level", "TYPE": "float"}], "PASSES": [{"TARGET": "level"}]})j", "PASSES[0].TARGET",
         "already the name of an input"},
        {R"j({"INPUTS": [{"NAME": "TIME", "TYPE": "float"}]})j", "INPUTS[0].NAME", "a uniform or function ISF declares"},
        {R"j({"INPUTS": [{"NAME": "isf_edge", "TYPE": "float"}]})j", "INPUTS[0].NAME", "isf_ names"},
        {R"j({"INPUTS": [{"NAME": "uniform", "TYPE": "float"}]})j", "INPUTS[0].NAME", "a GLSL keyword"},
        {R"j({"IMPORTED": {"my picture": {"PATH": "a.png"}}})j", "IMPORTED.my picture", "not a GLSL identifier"},
    };
    for (const auto& c : cases) {
        const IsfFile file = readIsf("bad.fs", isf(c.header));
        ASSERT_TRUE(file.faulty()) << c.header;
        bool found = false;
        // Several problems may be reported; the row passes when any one has both the key and the
        // message.
        for (const auto& p : file.problems) found = found || (p.key == c.key && p.message.find(c.message) != std::string::npos);
        EXPECT_TRUE(found) << c.header << "\n" << file.describeProblems();
    }
    // Text with no header comment at all is faulty.
    EXPECT_TRUE(readIsf("none.fs", "void main() { gl_FragColor = vec4(1.0); }").faulty());
}

// missingPictures lists imported pictures whose pixels the caller has not filled yet. Giving one a
// 1×1 size and four RGBA bytes takes it off the list.
TEST(IsfFile, ImportedPicturesAreListedForTheCallerToFill) {
    IsfFile file = readIsf("cursor.fs", isf(R"j({"ISFVSN": "2", "IMPORTED": {"cursorImage": {"PATH": "cursor.png"}}})j"));
    ASSERT_EQ(file.imported.size(), 1u);
    EXPECT_EQ(file.imported[0].name, "cursorImage");
    EXPECT_EQ(file.imported[0].path, "cursor.png");
    EXPECT_EQ(file.missingPictures(), std::vector<std::string>{"cursorImage"});
    file.imported[0].width = file.imported[0].height = 1;
    file.imported[0].rgba = {1, 2, 3, 4};
    EXPECT_TRUE(file.missingPictures().empty());
    // Older files list them as an array with NAME.
    const IsfFile old = readIsf("old.fs", isf(R"j({"IMPORTED": [{"NAME": "lut", "PATH": "lut.png"}]})j"));
    ASSERT_EQ(old.imported.size(), 1u);
    EXPECT_EQ(old.imported[0].name, "lut");
}

// Rows count as ISF with gl_FragColor in the code, an inputImage input or a PASSES key. A body
// writing fragColor is not ISF even with ISFVSN, and text inside comments is ignored.
TEST(IsfFile, TellsIsfFromEffectFiles) {
    EXPECT_TRUE(looksLikeIsf(isf(R"j({"ISFVSN": "2"})j")));
    EXPECT_TRUE(looksLikeIsf(isf(R"j({"DESCRIPTION": "v1"})j", "void main() { gl_FragColor = IMG_THIS_PIXEL(inputImage); }")));
    EXPECT_TRUE(looksLikeIsf(isf(R"j({"INPUTS": [{"NAME": "inputImage", "TYPE": "image"}]})j", "void main() {}")));
    EXPECT_TRUE(looksLikeIsf(isf(R"j({"PASSES": [{}]})j", "void main() {}")));
    // Our effect files write fragColor; ISFVSN alone does not make them ISF.
    EXPECT_FALSE(looksLikeIsf(isf(R"j({"ISFVSN": "2"})j", "void main() { fragColor = srcPM(i_uv / maxUV); }")));
    EXPECT_FALSE(looksLikeIsf("void main() { fragColor = vec4(1.0); }"));
    // Words in comments do not count.
    EXPECT_FALSE(looksLikeIsf(isf(R"j({"DESCRIPTION": "x"})j", "// gl_FragColor\nvoid main() { fragColor = vec4(1.0); }")));
}

// Only whole words change: pow, sqrt and sample are rewritten, while power, mypow and sampled are
// not, and comments are left as they are. varying becomes in for fragments and out for vertices,
// and main is renamed only in the fragment stage. IMG_ calls on a listed picture become
// per-picture functions that drop the picture argument and its comma.
TEST(IsfGlsl, OldGlslIsRewrittenWordByWord) {
    // Only names in this list are rewritten as pictures, so tex below stays an IMG_ call.
    const std::vector<ShaderPicture> pictures{{"inputImage", true}, {"buffer", false}};
    const struct {
        Stage stage;
        const char* from;
        const char* to;
    } cases[] = {
        {Stage::Fragment, "gl_FragColor = texture2D(inputImage, uv);", "isf_FragColor = texture(inputImage, uv);"},
        {Stage::Fragment, "gl_FragData[ 0 ] = c;", "isf_FragColor = c;"},
        {Stage::Fragment, "varying vec2 coord;", "in vec2 coord;"},
        {Stage::Vertex, "varying vec2 coord;", "out vec2 coord;"},
        {Stage::Vertex, "attribute vec4 p;", "in vec4 p;"},
        {Stage::Fragment, "void main() {}", "void isf_main() {}"},
        {Stage::Vertex, "void main() { vv_vertShaderInit(); }", "void main() { isf_vertShaderInit(); }"},
        {Stage::Fragment, "vec2 p = vv_FragNormCoord;", "vec2 p = isf_FragNormCoord;"},
        {Stage::Fragment, "IMG_NORM_PIXEL(inputImage, p + 1.0)", "isf_norm_inputImage( p + 1.0)"},
        {Stage::Fragment, "IMG_PIXEL( buffer ,gl_FragCoord.xy)", "isf_pixel_buffer(isf_FragCoord.xy)"},
        {Stage::Fragment, "IMG_THIS_PIXEL(inputImage)", "isf_norm_inputImage(isf_FragNormCoord)"},
        {Stage::Fragment, "IMG_THIS_NORM_PIXEL(buffer)", "isf_norm_buffer(isf_FragNormCoord)"},
        {Stage::Fragment, "IMG_SIZE(inputImage).x", "isf_size_inputImage().x"},
        // Line ends inside a rewritten call are kept, so later lines keep their numbers.
        {Stage::Fragment, "IMG_PIXEL(\n  buffer,\n p)\nx", "isf_pixel_buffer(\n\n p)\nx"},
        // A sampler passed to a function stays for the fallback macros.
        {Stage::Fragment, "IMG_NORM_PIXEL(tex, p)", "IMG_NORM_PIXEL(tex, p)"},
        {Stage::Fragment, "float sample = 1.0; sampled = sample;", "float isf_kw_sample = 1.0; sampled = isf_kw_sample;"},
        {Stage::Fragment, "pow(x, 2.0) + power + mypow(x) + sqrt (y)", "isf_pow(x, 2.0) + power + mypow(x) + isf_sqrt (y)"},
        {Stage::Fragment, "smoothstep(0.0, 1.0, x) * atan(y, x)", "isf_smoothstep(0.0, 1.0, x) * isf_atan(y, x)"},
        {Stage::Fragment, "float a = 1.5e-3 + 2e+2; // gl_FragColor texture2D\n", "float a = 1.5e-3 + 2e+2; // gl_FragColor texture2D\n"},
        {Stage::Fragment, "/* varying */ vec4 c;", "/* varying */ vec4 c;"},
        {Stage::Fragment, "#version 120\nvoid main() {}", "            \nvoid isf_main() {}"},
        {Stage::Fragment, "#if __VERSION__ <= 120\nvarying vec2 t;\n#endif", "#if __VERSION__ <= 120\nin vec2 t;\n#endif"},
    };
    // The #version row becomes twelve spaces, one per character, so nothing after it moves. The
    // __VERSION__ test is left alone, while the varying inside it is still rewritten.
    for (const auto& c : cases) EXPECT_EQ(rewriteIsfText(c.from, c.stage, pictures), c.to) << c.from;
}

// An input named like a GLSL function gets the uniform isf_in_length, and only its bare uses are
// renamed, so the call length(vec2(1.0)) stays the built-in. A name that clashes with nothing
// keeps its own name.
TEST(IsfGlsl, InputsNamedLikeGlslFunctionsGetUniformsOfTheirOwn) {
    // Older GLSL had no length() or inverse(): files use them as input names.
    const IsfFile file = readIsf("leak.fs", isf(R"j({"ISFVSN": "2", "INPUTS": [{"NAME": "length", "TYPE": "float"}]})j",
                                                "void main() { gl_FragColor = vec4(length * length(vec2(1.0))); }\n"));
    ASSERT_FALSE(file.faulty()) << file.describeProblems();
    EXPECT_EQ(uniformNameOf("length"), "isf_in_length");
    EXPECT_EQ(uniformNameOf("level"), "level");
    const IsfShaderTexts texts = translateIsf(file);
    EXPECT_NE(texts.fragment.find("uniform float isf_in_length;"), std::string::npos);
    EXPECT_NE(texts.fragment.find("vec4(isf_in_length * length(vec2(1.0)))"), std::string::npos);
}

TEST(IsfGlsl, LinesKeepTheirNumbersAndErrorsNameTheFile) {
    const IsfFile file = readIsf("lines.fs", isf(R"j({
        "ISFVSN": "2",
        "INPUTS": [{"NAME": "inputImage", "TYPE": "image"}]
    })j", "void main() {\n    gl_FragColor = IMG_THIS_PIXEL(inputImage);\n}\n"));
    const IsfShaderTexts texts = translateIsf(file);
    const size_t user = texts.fragment.find("#line 1000001\n");
    ASSERT_NE(user, std::string::npos);
    // The header's four lines are blanked, so main is on line 5 of the file and of the source.
    size_t line = 1, at = user + 14;
    const size_t main = texts.fragment.find("void isf_main()", at);
    for (; at < main; ++at) line += texts.fragment[at] == '\n';
    EXPECT_EQ(line, 5u);
    // The one picture is declared as a sampler2D uniform under its own name. The vertex text has a
    // main calling isf_vertShaderInit even though readIsf was given no vertex text.
    EXPECT_EQ(texts.pictures.size(), 1u);
    EXPECT_NE(texts.fragment.find("uniform sampler2D inputImage;"), std::string::npos);
    EXPECT_NE(texts.vertex.find("void main() { isf_vertShaderInit(); }"), std::string::npos);

    const struct {
        const char* logLine;
        const char* authorLine;
    } errors[] = {
        {"0:1000006(5): error: `x' undeclared", "lines.fs:6: error: `x' undeclared"},
        {"0:2000003(1): error: in the vertex file", "lines.vs:3: error: in the vertex file"},
        {"0(1000007) : error C0000: nvidia style", "lines.fs:7: error C0000: nvidia style"},
        {"ERROR: 0:1000008: amd style", "lines.fs:8: ERROR: amd style"},
        {"0:12(3): error: in the runtime", "ISF runtime declarations, line 12: error: in the runtime"},
        {"0:3000002(4): error: at the output", "ISF runtime output, line 2: error: at the output"},
    };
    // Three log line layouts are read: 0:line(column), 0(line) : and ERROR: 0:line:. In each, the
    // driver line number is replaced by the file and the author's line.
    for (const auto& e : errors)
        EXPECT_EQ(authorLineOf(orvo::diagnostics::readDriverLogLine(e.logLine), "lines.fs", "lines.vs"), e.authorLine)
            << e.logLine;
    // A place the cache already found is kept.
    orvo::diagnostics::ShaderError placed = orvo::diagnostics::readDriverLogLine("0:1000009(2): error: placed");
    // placeOfLine resolves the driver line ahead of time, and authorLineOf then uses the stored
    // place, giving lines.fs:9.
    placed.place = placeOfLine(placed.driverLine, "lines.fs", "lines.vs");
    EXPECT_EQ(placed.place, (orvo::diagnostics::SourcePlace{"lines.fs", 9}));
    EXPECT_EQ(authorLineOf(placed, "lines.fs", "lines.vs"), "lines.fs:9: error: placed");
}

}  // namespace
