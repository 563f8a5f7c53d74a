/*
 * Checks loggedSourceLines, which takes from a driver's compile log the source line number each
 * entry names, in log order. It is run on the Mesa, NVIDIA, AMD and Intel, Apple and other forms.
 */
#include "gl/shader_log_lines.h"

#include <gtest/gtest.h>

using orvo::loggedSourceLines;

TEST(ShaderLogLines, EveryDriversFormNamesItsLine) {
    struct Case {
        const char* log;
        std::vector<int> lines;
    } cases[] = {
        {"0:123(4): error: `foo' undeclared", {123}},                                        // Mesa
        {"0:7(12): warning: unused variable\n0:9(1): error: syntax error", {7, 9}},
        {"0(123) : error C1008: undefined variable \"foo\"", {123}},                            // NVIDIA
        {"ERROR: 0:123: 'foo' : undeclared identifier \nERROR: 1 compilation errors.  No code generated.\n",
         {123}},                                                                               // AMD, Intel
        {"ERROR: 0:45: Use of undeclared identifier 'foo'\nERROR: 0:46: Use of undeclared identifier 'bar'",
         {45, 46}},                                                                            // Apple
        {"WARNING: 0:12: '' : extension not supported\n", {12}},
        {"  ERROR:0:3: 'x' : syntax error", {3}},
        {"0:88: L0002: Undeclared variable 'foo'", {88}},
        {"ERROR: 2 compilation errors.  No code generated.", {}},
        {"error: linking with uncompiled shader", {}},
        {"", {}},
        {"0:99999999999999999999(1): error", {}},                                              // no int
    };
    // Unlike the failure records, lines that name no number are dropped rather than given 0, so
    // the AMD log with its summary line yields only 123.
    for (const Case& c : cases) EXPECT_EQ(loggedSourceLines(c.log), c.lines) << c.log;
}
