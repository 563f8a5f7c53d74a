// The plugin loaded into a headless GL 4.1 core context, initialised and instantiated, ready to
// render frames the way a VJ host does. Tear-down runs in host order: deinstantiate,
// deinitialise, unload, then the context goes.
#pragma once

#include "host/headless_context.h"
#include "host/image.h"
#include "host/plugin_host.h"
#include "host/plugin_session.h"
#include "plugin_pictures.h"

#include <string>

namespace orvo::render {

class RenderSession {
public:
    RenderSession() = default;
    ~RenderSession();
    RenderSession(const RenderSession&) = delete;
    RenderSession& operator=(const RenderSession&) = delete;

    // Creates the context, loads and initialises the plugin, reads its parameters and creates an
    // instance with a width x height viewport. Throws ToolError: bad input for a module that
    // cannot be loaded, render failure for the rest.
    void open(const std::string& pluginPath, int width, int height);

    const host::PluginInfo& info() const { return plugin_.info(); }
    host::PluginInstance& instance() { return instance_; }

    // One frame: host time and beat info, the input uploaded, FF_PROCESS_OPENGL into the host
    // framebuffer, the result read back (premultiplied RGBA8, top row first). beatOrigin: host
    // time at which a bar starts. Throws ToolError (render failure).
    host::Image render(const host::Image& input, double seconds, float bpm, double beatOrigin = 0);

    void close();

private:
    host::HeadlessContext context_;
    host::PluginSession plugin_;
    bool warnedGLError_ = false;
    host::PluginInstance instance_;
    PluginPictures pictures_;
    host::HostFramebuffer output_;
};

}  // namespace orvo::render
