// The kit's plugin base: parameter registration, the effect program built from a standard
// header, one uniform per parameter and the effect's own text, the full-screen quad, and the
// per-frame call that sets the standard and parameter uniforms around the render hook.
#pragma once

#include "ffgl/plugin.h"
#include "ffgl/plugin_clock.h"
#include "gl/screen_quad.h"
#include "gl/shader.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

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

    // The complete fragment text of the effect program as it is compiled.
    std::string BuildFragmentShader() const;
    // The same kit prefix in front of another text (the effect's pre and state variants).
    std::string BuildFragmentShaderFor(const std::string& effectText) const;
    // Lines the kit puts in front of the effect's own fragment text.
    int FragmentPrefixLineCount() const;
    const std::string& GetVertexShader() const { return vertexShader_; }

    float GetTime() const { return time_; }
    float GetDeltaTime() const { return deltaTime_; }
    int GetFrame() const { return frame_; }

protected:
    void AddParam(std::shared_ptr<Param> param) { AddParamToManager(std::move(param)); }
    void SetFragmentShader(std::string text) { fragmentShader_ = std::move(text); }
    void SetVertexShader(std::string text) { vertexShader_ = std::move(text); }
    // Declarations a plugin kind adds after the standard uniforms (the effect's input).
    void SetKindHeader(std::string text) { kindHeader_ = std::move(text); }
    // Names where a line of the effect's own text came from, for compile errors.
    void SetFragmentLineDescriber(orvo::diagnostics::LineDescriber describe) { describe_ = std::move(describe); }

    // Hooks: after the effect program is built; the frame's drawing; inside GL de-initialisation.
    virtual ffgl::FFResult Init() { return ffgl::FF_SUCCESS; }
    virtual ffgl::FFResult Render(ffgl::ProcessOpenGLStruct* frame) = 0;
    virtual ffgl::FFResult Clean() { return ffgl::FF_SUCCESS; }
    // Advances time_ and deltaTime_ once per processed frame.
    virtual void UpdateClock();

    // Sets every parameter's uniform on the current effect program.
    void SendParams() { SendParams(shader); }
    // The standard uniforms and the parameter uniforms on another program built with the kit's
    // prefix (current), as the per-frame call sets them on the effect program.
    void SendStandardUniforms(ffglex::FFGLShader& program);
    void SendParams(ffglex::FFGLShader& program);

    ffglex::FFGLShader shader;
    ffglex::FFGLScreenQuad quad;

    float time_ = 0.0f;
    float deltaTime_ = 0.0f;
    int frame_ = 0;
    orvo::WallClock wallClock_;  // started at construction

private:
    std::string vertexShader_;
    std::string kindHeader_;
    std::string fragmentShader_;
    orvo::diagnostics::LineDescriber describe_;
};

// One input picture: i_uv over it (times maxUV) and inputTexture on unit 0.
class Effect : public Plugin {
public:
    Effect();

protected:
    ffgl::FFResult Render(ffgl::ProcessOpenGLStruct* frame) override;
};

}  // namespace ffglqs
