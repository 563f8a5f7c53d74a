/*
 * Builds the effect program's texts and runs each frame. Fragment text is assembled from the
 * standard header, the kind's declarations, one line per parameter that has a uniform type, and
 * then the effect's own text; KitPass wraps the same prefix into a pass description. InitGL
 * compiles the effect pass and creates the quad before the Init hook. ProcessOpenGL advances the
 * frame counter and clock, binds the program, and sends the standard uniforms unless Render does
 * so itself. It then calls Render and marks each parameter's frame done only when Render succeeds.
 */
#include "ffgl/qs_plugin.h"

#include "gl/scoped_bindings.h"
#include "ffgl/plugin_clock.h"
#include "gl/gl_state_check.h"
#include "platform/platform.h"

#include <iterator>

using namespace ffgl;

namespace ffglqs {

// Scales the 0..1 coordinate by maxUV, so sampling covers only the used part of a texture larger
// than its picture.
const char* const kEffectVertexShader = R"(#version 410 core
uniform vec2 maxUV;
layout(location = 0) in vec4 vPosition;
layout(location = 1) in vec2 vUV;
out vec2 i_uv;
void main()
{
    gl_Position = vPosition;
    i_uv = vUV * maxUV;
}
)";

const char* const kStandardHeader = R"(#version 410 core
out vec4 fragColor;
uniform vec2 resolution;
uniform float time;
uniform float deltaTime;
uniform int frame;
uniform float bpm;
uniform float phase;
)";

const char* const kEffectHeader = R"(in vec2 i_uv;
uniform sampler2D inputTexture;
)";

namespace {

const char* uniformTypeName(UniformKind kind) {
    switch (kind) {
        case UniformKind::Float: return "float";
        case UniformKind::Bool: return "bool";
        case UniformKind::Int: return "int";
        case UniformKind::Vec2: return "vec2";
        case UniformKind::Vec4: return "vec4";
        case UniformKind::None: break;
    }
    // None yields null, so such a parameter gets no declaration in the text.
    return nullptr;
}

}  // namespace

Plugin::Plugin(unsigned minInputs, unsigned maxInputs)
    : CFFGLPlugin(minInputs, maxInputs), wallClock_(orvo::wallClockNow()) {}

std::string Plugin::BuildFragmentShader() const { return effectPass_ ? effectPass_->fragmentText() : std::string(); }

std::string Plugin::BuildFragmentShaderFor(const std::string& effectText,
                                           const std::set<std::string>& zeroConstants) const {
    std::string text = kStandardHeader;
    text += kindHeader_;
    for (const auto& p : GetParams()) {
        const char* type = uniformTypeName(p->GetUniformKind());
        if (!type) continue;
        const std::string& name = p->GetUniformName();
        // For example, a float parameter whose uniform name is amount becomes "const float amount
        // = float(0);" when listed here and "uniform float amount;" otherwise.
        if (zeroConstants.count(name))
            text += std::string("const ") + type + " " + name + " = " + type + "(0);\n";
        else
            text += std::string("uniform ") + type + " " + name + ";\n";
    }
    text += effectText;
    return text;
}

orvo::PassDescriptor Plugin::KitPass(std::string name, std::vector<orvo::ShaderChunk> chunks,
                                     const std::set<std::string>& zeroConstants) const {
    orvo::PassDescriptor pass;
    pass.name = std::move(name);
    pass.vertex = {{"kit vertex stage", vertexShader_}};
    // The prefix alone, built with an empty effect text, so the caller's chunks follow it as the
    // fragment's remaining sources.
    pass.fragment = {{"kit header and parameter uniforms", BuildFragmentShaderFor("", zeroConstants)}};
    pass.fragment.insert(pass.fragment.end(), std::make_move_iterator(chunks.begin()), std::make_move_iterator(chunks.end()));
    pass.samplers = {{"inputTexture", 0, true}};
    for (const char* standard : {"time", "deltaTime", "frame", "resolution", "bpm", "phase", "maxUV"})
        pass.uniforms.push_back({standard, true});
    for (const auto& p : GetParams())
        if (p->GetUniformKind() != UniformKind::None) pass.uniforms.push_back({p->GetUniformName(), true});
    pass.destination = "the framebuffer the host bound, at the host viewport";
    pass.viewport = orvo::PassViewport::Host;
    return pass;
}

FFResult Plugin::InitGL(const FFGLViewportStruct* viewport) {
    if (viewport) viewport_ = *viewport;
    // With no pass set or a failed compile, this fails before the quad is made; instantiation then
    // runs DeInitGL.
    if (!effectPass_ || !shader.Compile(effectPass_)) return FF_FAIL;
    if (!quad.Initialise()) return FF_FAIL;
    return Init();
}

FFResult Plugin::DeInitGL() {
    shader.FreeGLResources();
    quad.Release();
    return Clean();
}

void Plugin::UpdateClock() {
    const orvo::ClockReading r = wallClock_.step(orvo::wallClockNow());
    time_ = r.time;
    deltaTime_ = r.deltaTime;
}

KitUniforms Plugin::GetKitUniforms() const {
    KitUniforms kit;
    kit.time = time_;
    kit.deltaTime = deltaTime_;
    kit.frame = frame_;
    kit.resolution[0] = static_cast<float>(viewport_.width);
    kit.resolution[1] = static_cast<float>(viewport_.height);
    kit.bpm = bpm_;
    kit.phase = barPhase_;
    kit.params = &GetParams();
    return kit;
}

FFResult Plugin::ProcessOpenGL(ProcessOpenGLStruct* frame) {
    if (!shader.IsReady() || !quad.IsReady()) return FF_FAIL;
    // Checked here, at the host's boundary: inside, the effect program is current on purpose.
    ORVO_GL_STATE_GUARD(hostState);
    // Counted before the clock steps, so the first processed frame sends frame 1.
    ++frame_;
    UpdateClock();
    const ffglex::ScopedFrameState frameState;
    ffglex::ScopedShaderBinding bindShader(shader.GetGLID());
    if (!kitUniformsSentByRender_) GetKitUniforms().send(shader);
    const FFResult result = Render(frame);
    if (result == FF_SUCCESS)
        for (const auto& p : GetParams()) p->FrameDone();
    return result;
}

Effect::Effect() : Plugin(1, 1) {
    SetVertexShader(kEffectVertexShader);
    SetKindHeader(kEffectHeader);
}

FFResult Effect::Render(ProcessOpenGLStruct* frame) {
    // At least one input with a non-null texture pointer is required; anything less fails before
    // any binding.
    if (!frame || frame->numInputTextures < 1 || !frame->inputTextures || !frame->inputTextures[0]) return FF_FAIL;
    const FFGLTextureStruct& input = *frame->inputTextures[0];
    ffglex::ScopedSamplerActivation unit(0);
    ffglex::Scoped2DTextureBinding texture(input.Handle);
    shader.SetInt("inputTexture", 0);
    // For example, a 640-wide picture in a 1024-wide texture gives maxUV.x 0.625; a zero hardware
    // size falls back to 1.
    shader.Set("maxUV", input.HardwareWidth ? float(input.Width) / float(input.HardwareWidth) : 1.0f,
               input.HardwareHeight ? float(input.Height) / float(input.HardwareHeight) : 1.0f);
    quad.Draw();
    return FF_SUCCESS;
}

}  // namespace ffglqs
