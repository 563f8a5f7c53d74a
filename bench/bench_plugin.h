// A plugin under measurement, seen as a host sees it: the module (or the linked-in plugin, see
// plugin_entry.h) initialised once, its parameter list, and instances created with parameter
// settings given by name. Several can be open at once on one context (before and after builds).
#pragma once

#include "plugin_entry.h"

#include "host/plugin_host.h"
#include "host/plugin_session.h"

#include <string>
#include <utility>
#include <vector>

namespace orvo::bench {

// Parameter name and value: a number, or an option's label.
using Settings = std::vector<std::pair<std::string, std::string>>;

// The two looks the cases measure: the defaults, and viscous debris shed at 0.8.
struct Look {
    const char* name;
    Settings settings;
};
const Look& defaultLook();
const Look& debrisLook();

class BenchPlugin {
public:
    BenchPlugin() = default;
    ~BenchPlugin();
    BenchPlugin(const BenchPlugin&) = delete;
    BenchPlugin& operator=(const BenchPlugin&) = delete;

    // Opens the module at modulePath, or the linked-in plugin when modulePath is empty. Needs no
    // context. On failure *error says why.
    bool open(const std::string& modulePath, std::string* error);
    // FF_DEINITIALISE and unload; every instance must be gone.
    void close();

    const host::PluginHost& host() const { return session_.host(); }
    // Milliseconds of each stage of the last frame: from the linked-in plugin, or from a module
    // built by bench/stage-module; false when the plugin cannot tell.
    bool lastStageMilliseconds(double milliseconds[kStageCount]) const;
    const host::PluginInfo& info() const { return session_.info(); }

    // FF_INSTANTIATE_GL at width x height (context current), then the settings.
    bool instantiate(host::PluginInstance& instance, int width, int height, const Settings& settings,
                     std::string* error);

private:
    host::PluginSession session_;
    bool linked_ = false;
    void (*moduleStageTimes_)(double*) = nullptr;  // the stage module's export, when present
};

// GL_RENDERER and GL_VERSION of the current context.
std::string rendererString();

}  // namespace orvo::bench
