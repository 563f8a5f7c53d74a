// The kit's plugin base: parameter registration, the effect program built from a standard
// header, one uniform per parameter and the effect's own text, the full-screen quad, and the
// per-frame call that sets the standard and parameter uniforms around the render hook.
#pragma once

#include "ffgl/kit_uniforms.h"
#include "ffgl/plugin.h"
#include "ffgl/plugin_clock.h"
#include "gl/screen_quad.h"
#include "gl/shader.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ffglqs {

// The kit's texts: the effect's vertex stage (i_uv over the input, times maxUV), the standard
// uniforms every fragment text starts with, and the effect kind's input declarations.
extern const char* const kEffectVertexShader;
extern const char* const kStandardHeader;
extern const char* const kEffectHeader;

class Plugin : public CFFGLPlugin {
public:
    Plugin(unsigned minInputs, unsigned maxInputs);
    ~Plugin() override = default;

    ffgl::FFResult InitGL(const ffgl::FFGLViewportStruct* viewport) override;
    ffgl::FFResult DeInitGL() override;
    ffgl::FFResult ProcessOpenGL(ffgl::ProcessOpenGLStruct* frame) override;

    // The complete fragment text of the effect program as it is compiled ("" before SetEffectPass).
    std::string BuildFragmentShader() const;
    // The kit prefix in front of another text. A parameter named in `zeroConstants` is declared
    // a constant 0 of its type instead of a uniform, so the compiler folds away what it switches.
    std::string BuildFragmentShaderFor(const std::string& effectText,
                                       const std::set<std::string>& zeroConstants = {}) const;
    const std::string& GetVertexShader() const { return vertexShader_; }

    // A pass of the effect program's kind named `name`: the kit's vertex stage, its header and
    // parameter uniforms as the first fragment chunk followed by `chunks`, the input on unit 0,
    // and the kit's standard uniforms, the parameters' uniforms and maxUV, each of which the
    // text may leave unread. The effect's framework adds what it binds. Parameters in
    // `zeroConstants` are constants in its text (BuildFragmentShaderFor); the kit still sends
    // every parameter, and those have no location.
    orvo::PassDescriptor KitPass(std::string name, std::vector<orvo::ShaderChunk> chunks,
                                 const std::set<std::string>& zeroConstants = {}) const;
    // The effect program's pass, compiled at GL initialisation; null until set.
    const orvo::PassDescriptorRef& GetEffectPass() const { return effectPass_; }

    float GetTime() const { return time_; }
    float GetDeltaTime() const { return deltaTime_; }
    // This frame's standard and parameter uniforms, as the per-frame call sets them.
    KitUniforms GetKitUniforms() const;

protected:
    void AddParam(std::shared_ptr<Param> param) { AddParamToManager(std::move(param)); }
    void SetEffectPass(orvo::PassDescriptorRef pass) { effectPass_ = std::move(pass); }
    void SetVertexShader(std::string text) { vertexShader_ = std::move(text); }
    // Declarations a plugin kind adds after the standard uniforms (the effect's input).
    void SetKindHeader(std::string text) { kindHeader_ = std::move(text); }

    // Hooks: after the effect program is built; the frame's drawing; inside GL de-initialisation.
    virtual ffgl::FFResult Init() { return ffgl::FF_SUCCESS; }
    virtual ffgl::FFResult Render(ffgl::ProcessOpenGLStruct* frame) = 0;
    virtual ffgl::FFResult Clean() { return ffgl::FF_SUCCESS; }
    // Advances time_ and deltaTime_ once per processed frame.
    virtual void UpdateClock();

    // A plugin whose Render chooses the program that draws sends the kit's uniforms to it itself
    // (GetKitUniforms); the per-frame call then leaves the effect program's alone.
    void SetKitUniformsSentByRender() { kitUniformsSentByRender_ = true; }

    // The parameter uniforms on another program built with the kit's prefix (current).
    void SendParams(ffglex::FFGLShader& program) { sendParams(program, GetParams()); }

    ffglex::FFGLShader shader;
    ffglex::FFGLScreenQuad quad;

    float time_ = 0.0f;
    float deltaTime_ = 0.0f;
    int frame_ = 0;
    orvo::WallClock wallClock_;  // started at construction

private:
    std::string vertexShader_;
    std::string kindHeader_;
    orvo::PassDescriptorRef effectPass_;
    bool kitUniformsSentByRender_ = false;
};

// One input picture: i_uv over it (times maxUV) and inputTexture on unit 0.
class Effect : public Plugin {
public:
    Effect();

protected:
    ffgl::FFResult Render(ffgl::ProcessOpenGLStruct* frame) override;
};

}  // namespace ffglqs
