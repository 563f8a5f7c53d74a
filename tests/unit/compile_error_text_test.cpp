// How the preview puts what a module said for the effect's author, without GL or a window.
#include "../../tools/orvo-preview/compile_error.h"

#include <gtest/gtest.h>

namespace {

using namespace orvo;

// Each log is driver output followed by lines that map a driver line to a chunk and line. An error
// whose line has no mapping is reported as compiled text. An empty log gets a fixed sentence, and
// a log without the driver's error header passes through unchanged.
TEST(CompileErrorText, LeadsEachErrorWithItsChunkAndLine) {
    struct Case {
        const char* log;
        const char* expected;
    } cases[] = {
        {"Fragment Shader error: 0:461(33): error: syntax error, unexpected FLOATCONSTANT\n\n  line 461: effect source, line 2\n",
         "effect source, line 2: error: syntax error, unexpected FLOATCONSTANT"},
        {"something else first\nFragment Shader error: 0(12) : error C0000: bad\n  line 12: common library noise, line 3\n",
         "common library noise, line 3: error C0000: bad"},
        {"Fragment Shader error: 0:9(1): error: one\n0:10(2): error: two\n  line 9: effect source, line 1\n",
         "effect source, line 1: error: one\ncompiled text, line 10: error: two"},
        {"", "the effect file cannot be read, or the module refused it"},
        {"a.glsl:1:5: error: INPUTS[0].MIN: MIN 2 is above MAX 1\n", "a.glsl:1:5: error: INPUTS[0].MIN: MIN 2 is above MAX 1"},
    };
    // The log is streamed on failure so the failing case can be told apart.
    for (const Case& c : cases) EXPECT_EQ(preview::describeCompileError(c.log), c.expected) << c.log;
}

}  // namespace
