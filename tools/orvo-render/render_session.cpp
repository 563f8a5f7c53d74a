#include "render_session.h"

#include "render_error.h"
#include "tool_modules.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdio>

namespace orvo::render {

RenderSession::~RenderSession() { close(); }

void RenderSession::open(const std::string& pluginPath, int width, int height) {
    if (!context_.create()) renderFailure("no headless OpenGL 4.1 context: " + context_.error());
    if (!module_.load(pluginPath)) badInput("cannot load the plugin " + module_.error());
    installPluginLog(module_, "orvo-render");
    host_ = host::PluginHost(module_.plugMain());
    if (!host_.initialise()) renderFailure(pluginPath + ": the plugin refused to initialise");
    initialised_ = true;
    std::string error;
    if (!host_.readInfo(&info_, &error)) renderFailure(pluginPath + ": " + error);
    if (!instance_.instantiate(host_, width, height))
        renderFailure(pluginPath + ": the plugin could not create an instance (" + std::to_string(width) + "x" +
                      std::to_string(height) + ")");
    host_.readDisplayNames(instance_.handle(), &info_);
    if (!output_.create(width, height)) renderFailure("cannot create a " + std::to_string(width) + "x" +
                                                      std::to_string(height) + " framebuffer");
}

host::Image RenderSession::render(const host::Image& input, double seconds, float bpm, double beatOrigin) {
    if (!pictures_.upload(input, info_.pluginType)) renderFailure("cannot upload the input frame");
    // Four beats to the bar.
    const double bars = (seconds - beatOrigin) * bpm / 60.0 / 4.0;
    instance_.setTime(seconds);
    instance_.setBeatInfo(bpm, static_cast<float>(bars - std::floor(bars)));
    output_.clear(0, 0, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (instance_.processFrame(pictures_.list(), output_) != ffgl::FF_SUCCESS)
        renderFailure("the plugin failed to render a frame");
    const GLenum glError = glGetError();
    if (glError != GL_NO_ERROR && !warnedGLError_) {
        std::fprintf(stderr, "orvo-render: warning: OpenGL error 0x%04X after the plugin's frame\n", glError);
        warnedGLError_ = true;
    }
    return output_.read();
}

void RenderSession::close() {
    if (context_.valid()) context_.makeCurrent();
    pictures_.release();
    output_.release();
    instance_.deinstantiate();
    if (initialised_) host_.deinitialise();
    initialised_ = false;
    module_.unload();
    context_.destroy();
}

}  // namespace orvo::render
