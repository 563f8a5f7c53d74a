// The shader failure record without GL: the driver's log forms read line by line, the log text a
// module writes read back into the same records among other messages, and the author's view.
#include "diagnostics/shader_failure.h"
#include "host/shader_failure_log.h"
#include "support/shader_failure_printing.h"

#include <gtest/gtest.h>

namespace {

using namespace orvo::diagnostics;
using orvo::host::authorText;
using orvo::host::readShaderFailures;

TEST(ShaderFailure, EveryDriversFormNamesItsLineAndKeepsItsWords) {
    struct Case {
        const char* log;
        std::vector<int> lines;             // the driver lines of the log's lines, 0 where none is named
        std::vector<std::string> messages;  // what is left of each
    } cases[] = {
        {"0:123(4): error: `foo' undeclared", {123}, {"error: `foo' undeclared"}},  // Mesa
        {"0:7(12): warning: unused variable\n0:9(1): error: syntax error", {7, 9},
         {"warning: unused variable", "error: syntax error"}},
        {"0(123) : error C1008: undefined variable \"foo\"", {123}, {"error C1008: undefined variable \"foo\""}},  // NVIDIA
        {"ERROR: 0:123: 'foo' : undeclared identifier \nERROR: 1 compilation errors.  No code generated.\n", {123, 0},
         {"ERROR: 'foo' : undeclared identifier", "ERROR: 1 compilation errors.  No code generated."}},  // AMD, Intel
        {"ERROR: 0:45: Use of undeclared identifier 'foo'\nERROR: 0:46: Use of undeclared identifier 'bar'", {45, 46},
         {"ERROR: Use of undeclared identifier 'foo'", "ERROR: Use of undeclared identifier 'bar'"}},  // Apple
        {"WARNING: 0:12: '' : extension not supported\n", {12}, {"WARNING: '' : extension not supported"}},
        {"  ERROR:0:3: 'x' : syntax error", {3}, {"ERROR: 'x' : syntax error"}},
        {"0:88: L0002: Undeclared variable 'foo'", {88}, {"L0002: Undeclared variable 'foo'"}},
        {"ERROR: 2 compilation errors.  No code generated.", {0}, {"ERROR: 2 compilation errors.  No code generated."}},
        {"error: linking with uncompiled shader", {0}, {"error: linking with uncompiled shader"}},
        {"", {}, {}},
        {"\r\n\n  \n", {}, {}},
        {"0:99999999999999999999(1): error", {0}, {"0:99999999999999999999(1): error"}},  // no int
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        // No place describer is passed, so every error's place stays unknown. driverLog must equal
        // the input byte for byte, blank lines and carriage returns included.
        const ShaderFailure failure = shaderFailure(FailedStage::Fragment, c.log);
        std::vector<int> lines;
        std::vector<std::string> messages;
        for (const ShaderError& e : failure.errors) {
            lines.push_back(e.driverLine);
            messages.push_back(e.message);
            EXPECT_FALSE(e.place.known()) << "no describer, no place";
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(failure.driverLog, c.log);
    }
}

// Lines 1 to 10 of the compiled text are the "kit", the rest the "effect source".
SourcePlace kitThenSource(int line) { return line <= 10 ? SourcePlace{"kit", line} : SourcePlace{"effect source", line - 10}; }

// readShaderFailures must find each failure that logText wrote and give back the same stage and
// errors. This holds whether the failure text stands alone, follows other output, starts mid-line,
// or comes in a run of several.
TEST(ShaderFailure, LogTextReadsBackIntoTheSameRecords) {
    const ShaderFailure fragment = shaderFailure(
        FailedStage::Fragment,
        "0:12(3): error: `a' undeclared\n0:12(9): error: `b' undeclared\n0:4(1): warning: kit line\nerror: two errors\n",
        kitThenSource);
    ASSERT_EQ(fragment.errors.size(), 4u);
    EXPECT_EQ(fragment.errors[0], (ShaderError{12, {"effect source", 2}, "error: `a' undeclared"}));
    EXPECT_EQ(fragment.errors[1], (ShaderError{12, {"effect source", 2}, "error: `b' undeclared"}));
    EXPECT_EQ(fragment.errors[2], (ShaderError{4, {"kit", 4}, "warning: kit line"}));
    EXPECT_EQ(fragment.errors[3], (ShaderError{0, {}, "error: two errors"}));
    EXPECT_EQ(logText(fragment), "Fragment Shader error: " + fragment.driverLog +
                                     "\n  line 12: effect source, line 2\n  line 12: effect source, line 2\n"
                                     "  line 4: kit, line 4\n");

    const ShaderFailure vertex = shaderFailure(FailedStage::Vertex, "0(7) : error C0000: bad corner");
    const ShaderFailure geometry = shaderFailure(FailedStage::Geometry, "0:2(1): error: no layout\n");
    const ShaderFailure link = shaderFailure(FailedStage::Link, "error: input `x' has no matching output\n");
    const ShaderFailure unplaced = shaderFailure(FailedStage::Fragment, "ERROR: 0:30: 'c' : undeclared identifier\n",
                                                 [](int) { return SourcePlace{}; });
    const ShaderFailure empty = shaderFailure(FailedStage::Fragment, "");
    // The no failure row is an error line in another form, which must not be taken for a shader
    // failure.
    const struct {
        const char* what;
        std::string text;
        std::vector<ShaderFailure> expected;
    } cases[] = {
        {"fragment, placed", logText(fragment), {fragment}},
        {"after other messages", "plugin starting\nstill starting\n" + logText(fragment), {fragment}},
        {"in the middle of a line", "said this without a line break. " + logText(vertex), {vertex}},
        {"every stage in turn", logText(vertex) + logText(geometry) + logText(fragment) + logText(link),
         {vertex, geometry, fragment, link}},
        {"no place known", logText(unplaced), {unplaced}},
        {"an empty log", logText(empty), {empty}},
        {"no failure", "a.glsl:1:5: error: INPUTS[0].MIN: MIN 2 is above MAX 1\n", {}},
        {"nothing", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only stage and errors are compared, so driverLog need not read back exactly.
        const std::vector<ShaderFailure> read = readShaderFailures(c.text);
        ASSERT_EQ(read.size(), c.expected.size()) << c.text;
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].stage, c.expected[i].stage);
            EXPECT_EQ(read[i].errors, c.expected[i].errors) << c.text;
        }
    }
}

// authorText gives one line per error. A known place leads the line; if only the driver line is
// known, the line starts with compiled text, line N; otherwise it is the bare message. Lines are
// joined by line breaks with none after the last, and an empty log gives empty text.
TEST(ShaderFailure, TheAuthorReadsChunkAndLine) {
    const ShaderFailure failure = shaderFailure(
        FailedStage::Fragment, "0:12(3): error: `a' undeclared\n0:99(1): error: past the text\nerror: two errors\n",
        [](int line) { return line < 50 ? kitThenSource(line) : SourcePlace{}; });
    EXPECT_EQ(authorText(failure),
              "effect source, line 2: error: `a' undeclared\ncompiled text, line 99: error: past the text\nerror: two errors");
    EXPECT_EQ(authorText(shaderFailure(FailedStage::Fragment, "")), "");
}

}  // namespace
