/*
 * Builds and runs fragment probes. The constructor concatenates the kit-like header, the safe-math
 * library and the safe-math rewrite of the common library, optional Gold source, snippet and probe
 * main, then compiles them with a vertex stage that draws one covering triangle. run() packs each
 * argument pair into two adjacent texels of an RGBA32F texture, draws one fragment per pair into a
 * temporary target through drawInto, and reads results back in order. drawInto saves and restores
 * the framebuffer, viewport, program, vertex array and active unit around each draw. Programs are
 * cached per snippet for the process.
 */
#include "support/glsl_eval.h"

#include "ffgl/qs_plugin.h"
#include "gl/screen_quad.h"
#include "support/common_library_text.h"
#include "shaders/gold_source.h"
#include "shaders/safe_math_library.h"
#include "shaders/safe_math_rewrite.h"
#include "support/gl_test_context.h"

#include <functional>
#include <memory>

namespace orvo::test {

namespace {

// For vertex 1, (1 << 1) & 2 = 2 and 1 & 2 = 0; for vertex 2, 4 & 2 = 0 and 2 & 2 = 2. Scaled to
// clip space the triangle spans -1..3 and covers the -1..1 square, so no vertex attributes are
// read.
const char* const kProbeVertexShader = R"glsl(#version 410 core
uniform vec2 maxUV;
out vec2 i_uv;
void main() {
    // One triangle over the whole target: corners (0,0), (2,0), (0,2) in 0..1 units.
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
    i_uv = corner * maxUV;
}
)glsl";

// Fragment (x, y) reads texels (2x, y) and (2x+1, y), matching the packing in run(); for example
// fragment (6, 1) reads texels (12, 1) and (13, 1).
const char* const kProbeMain = R"glsl(
uniform sampler2D probeArgs;  // two texels per probe: a, then b
uniform int probeWhich;
void main() {
    ivec2 at = ivec2(gl_FragCoord.xy) * ivec2(2, 1);
    fragColor = probe(probeWhich, texelFetch(probeArgs, at, 0), texelFetch(probeArgs, at + ivec2(1, 0), 0));
}
)glsl";

// The Gold source as the effect assembly edits it, with its entry point renamed so the probe's
// main can stand in. It reads the displaced coordinate, declared here.
std::string goldWithoutMain() {
    // Only the first "void main()" is renamed. Every i_uv is replaced by fxUV; both are four
    // characters long, so restarting the search at at + 4 skips the replaced text.
    std::string text = orvo::shaders::kGoldSource;
    const std::string entry = "void main()";
    text.replace(text.find(entry), entry.size(), "void goldMain()");
    for (std::size_t at = text.find("i_uv"); at != std::string::npos; at = text.find("i_uv", at + 4))
        text.replace(at, 4, "fxUV");
    return "vec2 fxUV;\n" + text;
}

std::string shaderLog(GLuint object, bool program) {
    GLint length = 0;
    if (program) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the terminator. At least one byte is allocated, and trailing
    // NULs are trimmed, so an empty log becomes "".
    std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    if (program) glGetProgramInfoLog(object, length, nullptr, log.data());
    else glGetShaderInfoLog(object, length, nullptr, log.data());
    while (!log.empty() && log.back() == '\0') log.pop_back();
    return log;
}

GLuint compileStage(GLenum stage, const std::string& text, std::string* log) {
    GLuint shader = glCreateShader(stage);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    // Appends rather than overwrites, so one compileProgram call gathers both stages' logs.
    if (!compiled) {
        *log += (stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + shaderLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint transparentTexture() {
    // Created once per process on first use, in whatever context is current, and never deleted.
    static GLuint texture = makeTextureRGBA32F(1, 1, {0.0f, 0.0f, 0.0f, 0.0f});
    return texture;
}

GLuint emptyVertexArray() {
    // A core-profile draw needs a vertex array bound even though the probe vertex stage reads no
    // attributes, so one empty array is made once and reused.
    static GLuint vao = [] {
        GLuint name = 0;
        glGenVertexArrays(1, &name);
        return name;
    }();
    return vao;
}

// A 0 texture is swapped for the transparent 1x1 one, so every sampler the program declares gets a
// complete texture.
void bindTexture(GLuint program, const char* sampler, int unit, GLuint texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture ? texture : transparentTexture());
    glUniform1i(glGetUniformLocation(program, sampler), unit);
}

void applySettings(GLuint program, const ProbeSettings& settings) {
    // Uniforms the program lacks give location -1, which glUniform ignores, so the same settings
    // serve programs that declare only some of these names.
    glUniform2f(glGetUniformLocation(program, "resolution"), settings.resolution[0], settings.resolution[1]);
    glUniform1f(glGetUniformLocation(program, "time"), settings.time);
    glUniform2f(glGetUniformLocation(program, "maxUV"), settings.maxUV[0], settings.maxUV[1]);
    glUniform2f(glGetUniformLocation(program, "fieldTexel"), settings.fieldTexel[0], settings.fieldTexel[1]);
    for (const auto& [name, value] : settings.parameters) glUniform1f(glGetUniformLocation(program, name.c_str()), value);
    bindTexture(program, "inputTexture", 0, settings.inputTexture);
    bindTexture(program, "maskField", 1, settings.maskField);
    bindTexture(program, "physField", 5, settings.physField);
}

// Runs `draw` into a fresh width x height RGBA32F target and reads it back, leaving the
// framebuffer binding, viewport, program, vertex array and active unit as it found them.
std::vector<float> drawInto(int width, int height, const std::function<void()>& draw) {
    GLint previousFramebuffer = 0, previousProgram = 0, previousVertexArray = 0, previousUnit = 0;
    GLint previousViewport[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousVertexArray);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &previousUnit);
    glGetIntegerv(GL_VIEWPORT, previousViewport);

    // The target is RGBA32F, so results come back as unclamped floats; empty data leaves it
    // allocated but unfilled.
    GLuint target = makeTextureRGBA32F(width, height, {});
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    glViewport(0, 0, width, height);
    draw();
    std::vector<float> pixels = readPixelsFloat(0, 0, width, height);

    // Bindings are restored before the temporary objects are deleted, so the framebuffer being
    // deleted is no longer bound.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    glViewport(previousViewport[0], previousViewport[1], previousViewport[2], previousViewport[3]);
    glUseProgram(static_cast<GLuint>(previousProgram));
    glBindVertexArray(static_cast<GLuint>(previousVertexArray));
    glActiveTexture(static_cast<GLenum>(previousUnit));
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &target);
    return pixels;
}

}  // namespace

const std::vector<std::string>& goldParameterNames() {
    static const std::vector<std::string> names = {
        "Relief", "Smooth",      "Bands",  "Contrast", "Flow",         "Hue",         "Rim_3D",  "Luma_Gate",
        "Volume_3D", "Mix",      "Motion_Mode", "Motion", "Motion_Sens", "Motion_Decay", "Debris", "Collide",
        "Ground", "Material",    "Edge_Smooth", "Inertia", "Scope",       "Mask_Source", "Luma_Key", "Render_Scale"};
    return names;
}

// The prefix is the kit standard header, then the kit effect header, then one uniform float per
// name in the given order.
std::string kitLikePrefix(const std::vector<std::string>& parameterNames) {
    std::string text = std::string(ffglqs::kStandardHeader) + ffglqs::kEffectHeader;
    for (const std::string& name : parameterNames) text += "uniform float " + name + ";\n";
    return text;
}

const char* const kKitLikeVertexShader = ffglqs::kEffectVertexShader;

GLuint compileProgram(const std::string& vertex, const std::string& fragment, std::string* log) {
    // Both stages are compiled even if the first fails, so the log shows every stage's errors; GL
    // ignores deleting shader 0.
    log->clear();
    GLuint vs = compileStage(GL_VERTEX_SHADER, vertex, log);
    GLuint fs = compileStage(GL_FRAGMENT_SHADER, fragment, log);
    if (!vs || !fs) {
        glDeleteShader(vs);
        glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // The shaders are deleted right after linking; while attached they stay alive until the
    // program itself is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        *log += "link: " + shaderLog(program, true);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

ProbeSettings::ProbeSettings()
    : parameters{{"Relief", 0.5f},      {"Smooth", 0.6f},       {"Bands", 5.0f},      {"Contrast", 0.6f},
                 {"Flow", 0.3f},        {"Hue", 0.12f},         {"Rim_3D", 0.0f},     {"Luma_Gate", 0.1f},
                 {"Volume_3D", 0.0f},   {"Mix", 1.0f},          {"Motion_Mode", 0.0f}, {"Motion", 1.0f},
                 {"Motion_Sens", 0.6f}, {"Motion_Decay", 0.92f}, {"Debris", 0.35f},   {"Collide", 1.0f},
                 {"Ground", 1.0f},      {"Material", 0.0f},     {"Edge_Smooth", 0.8f}, {"Inertia", 1.0f},
                 {"Scope", 1.0f},       {"Mask_Source", 0.0f},  {"Luma_Key", 0.12f},  {"Render_Scale", 0.0f}} {}

// Each snippet and withGold pair is compiled once and kept for the process. A failed compile is
// cached too, so ok() and log() report the same failure on every later get().
GlslProbe& GlslProbe::get(const std::string& snippet, bool withGold) {
    static std::map<std::pair<std::string, bool>, std::unique_ptr<GlslProbe>> programs;
    auto& slot = programs[{snippet, withGold}];
    if (!slot) slot.reset(new GlslProbe(snippet, withGold));
    return *slot;
}

GlslProbe::GlslProbe(const std::string& snippet, bool withGold) {
    // Without a context, program_ stays 0 and the log says why.
    if (!ensureGLContext()) {
        log_ = "no GL context";
        return;
    }
    std::string rewritten = commonLibraryText();
    if (withGold) rewritten += goldWithoutMain();
    rewritten += snippet;
    rewritten += kProbeMain;
    // Only the common library, Gold source, snippet and probe main go through rewriteSafeMath; the
    // header and the safe-math library are prepended unchanged.
    fragment_ = kitLikePrefix(goldParameterNames()) + shaders::kSafeMathLibrary +
                shaders::rewriteSafeMath(std::move(rewritten));
    program_ = compileProgram(kProbeVertexShader, fragment_, &log_);
}

std::vector<Vec4> GlslProbe::run(int which, const std::vector<ProbeArgs>& args, const ProbeSettings& settings) {
    // Returns an empty vector when compilation failed or there are no arguments.
    if (!program_ || args.empty()) return {};
    const int count = static_cast<int>(args.size());
    // At most 64 probes per row. Example: 100 arguments give width 64 and height 2, so the
    // argument texture is 128 x 2 and packed holds 64 x 2 x 8 = 1024 floats, with the 28 unused
    // slots left zero.
    const int width = count < 64 ? count : 64;
    const int height = (count + width - 1) / width;
    std::vector<float> packed(static_cast<std::size_t>(width) * height * 8, 0.0f);
    // Argument i fills floats i*8 to i*8+7, that is texels 2i and 2i+1 in row-major order. For i =
    // 70 that is texel 140, row 1 column 12, which the fragment at (6, 1) reads.
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < 4; ++c) {
            packed[static_cast<std::size_t>(i) * 8 + c] = args[i].a[c];
            packed[static_cast<std::size_t>(i) * 8 + 4 + c] = args[i].b[c];
        }
    }
    GLuint argsTexture = makeTextureRGBA32F(2 * width, height, packed);
    const std::vector<float> pixels = drawInto(width, height, [&] {
        glUseProgram(program_);
        applySettings(program_, settings);
        glUniform1i(glGetUniformLocation(program_, "probeWhich"), which);
        bindTexture(program_, "probeArgs", 2, argsTexture);
        glBindVertexArray(emptyVertexArray());
        glDrawArrays(GL_TRIANGLES, 0, 3);
    });
    glDeleteTextures(1, &argsTexture);

    // Pixel i in row-major order is the fragment that evaluated argument i, so results come back
    // in argument order and the padding fragments are dropped.
    std::vector<Vec4> results(args.size());
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 4; ++c) results[i][c] = pixels[static_cast<std::size_t>(i) * 4 + c];
    return results;
}

std::vector<float> drawEffect(GLuint program, int width, int height, const ProbeSettings& settings) {
    // The kit's own full-screen quad, as the plugin draws its effect.
    ffglex::FFGLScreenQuad quad;
    // If the kit quad cannot be initialised, nothing is drawn and an empty vector is returned.
    if (!quad.Initialise()) return {};
    std::vector<float> pixels = drawInto(width, height, [&] {
        glUseProgram(program);
        applySettings(program, settings);
        quad.Draw();
    });
    // The quad is released after the draw, by which point drawInto has already restored the saved
    // bindings.
    quad.Release();
    return pixels;
}

}  // namespace orvo::test
