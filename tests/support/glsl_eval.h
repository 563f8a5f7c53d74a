// Runs small GLSL probes on the real GL context: a fragment program made of a kit-like header,
// the safe-math library, the rewritten common library (optionally followed by the Gold source with
// its main set aside) and a snippet that defines `vec4 probe(int which, vec4 a, vec4 b)`. Each
// fragment of a small RGBA32F target evaluates probe() on one entry of an argument list, so one
// draw checks a whole table of inputs against a CPU reference; `which` picks the function.
#pragma once

#include <GL/glew.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace orvo::test {

using Vec4 = std::array<float, 4>;

struct ProbeArgs {
    Vec4 a{};
    Vec4 b{};
};

// The Gold plugin's parameters in host order; each is a "uniform float" in the effect program.
const std::vector<std::string>& goldParameterNames();

// What the plugin kit puts in front of an effect text: the kit's own standard and effect
// headers, then one "uniform float" per name.
std::string kitLikePrefix(const std::vector<std::string>& parameterNames);

// The kit's effect vertex stage: i_uv = vUV * maxUV.
extern const char* const kKitLikeVertexShader;

// Compiles and links a vertex and fragment text. On failure returns 0 and fills *log.
GLuint compileProgram(const std::string& vertex, const std::string& fragment, std::string* log);

// Uniform values for one probe run. Parameters start at the Gold plugin's defaults.
struct ProbeSettings {
    ProbeSettings();
    float resolution[2] = {64.0f, 36.0f};
    float time = 0.0f;
    float maxUV[2] = {1.0f, 1.0f};
    float fieldTexel[2] = {1.0f / 480.0f, 1.0f / 270.0f};
    std::map<std::string, float> parameters;
    // Textures on the framework's units; 0 leaves a transparent 1x1 texture there.
    GLuint inputTexture = 0;  // unit 0
    GLuint maskField = 0;     // unit 1
    GLuint physField = 0;     // unit 5
};

// Draws a linked effect program (the kit's vertex stage: vPosition at location 0, vUV at 1) with
// the kit's quad over a width x height RGBA32F target with the settings' uniforms and textures,
// and returns its pixels as RGBA floats, row 0 at the bottom.
std::vector<float> drawEffect(GLuint program, int width, int height, const ProbeSettings& settings);

class GlslProbe {
public:
    // The probe program for this snippet, compiled once per process.
    static GlslProbe& get(const std::string& snippet, bool withGold = false);

    bool ok() const { return program_ != 0; }
    const std::string& log() const { return log_; }
    const std::string& fragmentText() const { return fragment_; }

    // probe(which, args[i].a, args[i].b) for every i, in order.
    std::vector<Vec4> run(int which, const std::vector<ProbeArgs>& args, const ProbeSettings& settings = ProbeSettings());

private:
    GlslProbe(const std::string& snippet, bool withGold);
    GLuint program_ = 0;
    std::string fragment_;
    std::string log_;
};

}  // namespace orvo::test
