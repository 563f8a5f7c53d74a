// A shader that does not compile is reported through OutputDebugStringA (and standard output)
// with the driver's log, so a user can read it with a debug viewer. In-process: the plugin's own
// objects on the process's WGL context.
#include "dll_fixture.h"
#include "stream_capture.h"

#include "gl/shader.h"

#include <gtest/gtest.h>

namespace {

using namespace orvo;

const char* const kVertex =
    "#version 410 core\nlayout(location = 0) in vec2 vPosition;\nvoid main() { gl_Position = vec4(vPosition, 0.0, 1.0); }\n";
const char* const kFragment = "#version 410 core\nout vec4 fragColor;\nvoid main() { fragColor = vec4(1.0); }\n";

TEST(WindowsDebugOutput, ShaderErrorsGoToTheDebuggerOutput) {
    ASSERT_NE(wintest::mainContext(), nullptr);
    const struct {
        const char* stage;
        std::string vertex, fragment;
        const char* prefix;
        const char* undeclared;
    } cases[] = {
        {"fragment", kVertex, "#version 410 core\nout vec4 fragColor;\nvoid main() { fragColor = vec4(undeclaredGold); }\n",
         "Fragment Shader error: ", "undeclaredGold"},
        {"vertex", "#version 410 core\nvoid main() { gl_Position = undeclaredCorner; }\n", kFragment,
         "Vertex Shader error: ", "undeclaredCorner"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        wintest::DebugOutputCapture debugger;
        ffglex::FFGLShader shader;
        EXPECT_FALSE(shader.Compile(declarePass({"broken", {{"vertex", c.vertex}}, {{"fragment", c.fragment}}, {}, {}, ""})));
        const std::string& text = debugger.text();
        EXPECT_EQ(text.rfind(c.prefix, 0), 0u) << "debugger output: " << text;
        EXPECT_NE(text.find(c.undeclared), std::string::npos) << "the driver's log names the error: " << text;
        EXPECT_NE(text.find("error"), std::string::npos) << text;
    }
}

}  // namespace
