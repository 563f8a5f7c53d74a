// An ISF file as an FFGL plugin: a filter is an effect of one input, a generator a source of
// none, a transition a mixer of two (its progress the first parameter). The file's inputs are the
// parameters, made as an effect file's are; the renderer draws its passes every frame.
#pragma once

#include "ffgl/qs_plugin.h"
#include "isf/isf_file.h"
#include "isf/isf_renderer.h"

#include <memory>
#include <string>
#include <vector>

namespace orvo::isf {

// The FFGL plugin type of a role: FF_EFFECT, FF_SOURCE or FF_MIXER.
unsigned pluginTypeOf(Role role);
// The inputs a host hands a plugin of the role.
unsigned inputCountOf(Role role);

class IsfPlugin : public ffglqs::Plugin {
public:
    // The file must be runnable, with its imported pictures' pixels filled in.
    explicit IsfPlugin(const IsfFile& file);
    ~IsfPlugin() override;

    ffgl::FFResult InitGL(const ffgl::FFGLViewportStruct* viewport) override;
    ffgl::FFResult DeInitGL() override;
    ffgl::FFResult ProcessOpenGL(ffgl::ProcessOpenGLStruct* frame) override;

    const IsfRenderer& renderer() const { return renderer_; }
    Role role() const { return role_; }
    // For `orvo-fx check`: the output drawn into this float target as the file's last pass leaves
    // it, without the edge conversion, so a NaN shows; nullptr draws into the host's framebuffer.
    void setRawOutput(const RenderTarget* target) { rawOutput_ = target; }

protected:
    ffgl::FFResult Render(ffgl::ProcessOpenGLStruct* frame) override;
    void UpdateClock() override;

private:
    void setInputs(PassProgram& program);
    bool inputValue(std::string_view name, double* value) const;

    Role role_;
    IsfRenderer renderer_;
    const RenderTarget* rawOutput_ = nullptr;
    float previousClockTime_ = 0.0f;
    int framesDrawn_ = 0;
};

}  // namespace orvo::isf
