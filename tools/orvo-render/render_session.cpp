/*
 * Holds a headless OpenGL context, the loaded plugin, one plugin instance, the uploaded input
 * pictures and the output framebuffer for one render. open must run first and builds them in
 * order: context, plugin load, initialise and instantiate, framebuffer; render then uploads one
 * input frame, sets the clock, runs the plugin and reads the pixels back; close releases the GL
 * objects, the instance and the plugin before destroying the context.
 */
#include "render_session.h"

#include "render_error.h"
#include "tool_modules.h"

#include <GL/glew.h>

#include <cstdio>

namespace orvo::render {

RenderSession::~RenderSession() { close(); }

void RenderSession::open(const std::string& pluginPath, int width, int height) {
    // The context is created before the plugin is loaded, so the plugin's GL calls have a current
    // context.
    if (!context_.create()) renderFailure("no headless OpenGL 4.1 context: " + context_.error());
    if (!plugin_.load(pluginPath)) badInput("cannot load the plugin " + plugin_.error());
    installPluginLog(plugin_.module(), "orvo-render");
    if (!plugin_.initialise() || !plugin_.instantiate(instance_, width, height)) renderFailure(plugin_.error());
    if (!output_.create(width, height)) renderFailure("cannot create a " + std::to_string(width) + "x" +
                                                      std::to_string(height) + " framebuffer");
}

host::Image RenderSession::render(const host::Image& input, double seconds, float bpm, double beatOrigin) {
    if (!pictures_.upload(input, info().pluginType)) renderFailure("cannot upload the input frame");
    instance_.setClock(seconds, bpm, beatOrigin);
    // The output is cleared to transparent black, so anything the plugin does not draw reads back
    // with zero alpha.
    output_.clear(0, 0, 0, 0);
    // The binding is reset to framebuffer 0 before the plugin runs, whatever the upload and clear
    // left bound.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (instance_.processFrame(pictures_.list(), output_) != ffgl::FF_SUCCESS)
        renderFailure("the plugin failed to render a frame");
    const GLenum glError = glGetError();
    // Only the first GL error in a session is reported; later ones are not printed.
    if (glError != GL_NO_ERROR && !warnedGLError_) {
        std::fprintf(stderr, "orvo-render: warning: OpenGL error 0x%04X after the plugin's frame\n", glError);
        warnedGLError_ = true;
    }
    return output_.read();
}

void RenderSession::close() {
    // The context is made current first so that releasing textures and framebuffers happens in it.
    if (context_.valid()) context_.makeCurrent();
    pictures_.release();
    output_.release();
    instance_.deinstantiate();
    plugin_.close();
    context_.destroy();
}

}  // namespace orvo::render
