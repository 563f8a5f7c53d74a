#include "bench_plugin.h"

#include "plugin_entry.h"

#include <GL/glew.h>

#include <dlfcn.h>

#include <cstdlib>

namespace orvo::bench {

const Look& defaultLook() {
    static const Look look{"default", {}};
    return look;
}

const Look& debrisLook() {
    static const Look look{"debris", {{"Material", "Viscous"}, {"Debris", "0.8"}}};
    return look;
}

BenchPlugin::~BenchPlugin() { close(); }

bool BenchPlugin::open(const std::string& modulePath, std::string* error) {
    if (modulePath.empty()) {
        host_ = host::PluginHost(linkedPlugMain());
        if (!host_.plugMain()) {
            *error = "this program has no plugin linked in: give --plugin";
            return false;
        }
    } else {
        if (!module_.load(modulePath)) {
            *error = module_.error();
            return false;
        }
        host_ = host::PluginHost(module_.plugMain());
        // Already loaded: this only finds it again, to look up the optional stage-times export.
        if (void* library = dlopen(modulePath.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
            moduleStageTimes_ = reinterpret_cast<void (*)(double*)>(dlsym(library, "orvoBenchLastStageMilliseconds"));
            dlclose(library);
        }
    }
    linked_ = modulePath.empty();
    if (!host_.initialise()) {
        *error = "the plugin refused FF_INITIALISE_V2";
        return false;
    }
    initialised_ = true;
    return host_.readInfo(&info_, error);
}

bool BenchPlugin::lastStageMilliseconds(double milliseconds[kStageCount]) const {
    if (linked_) return bench::lastStageMilliseconds(milliseconds);
    if (!moduleStageTimes_) return false;
    moduleStageTimes_(milliseconds);
    return true;
}

void BenchPlugin::close() {
    if (initialised_) host_.deinitialise();
    initialised_ = false;
    moduleStageTimes_ = nullptr;
    module_.unload();
}

bool BenchPlugin::instantiate(host::PluginInstance& instance, int width, int height, const Settings& settings,
                              std::string* error) const {
    if (!instance.instantiate(host_, width, height)) {
        *error = "FF_INSTANTIATE_GL failed at " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    for (const auto& [name, value] : settings) {
        const host::ParameterInfo* p = info_.findParameter(name);
        if (!p) {
            *error = "the plugin has no parameter " + name;
            return false;
        }
        float v = 0.0f;
        if (p->isOption()) {
            const int option = p->optionIndex(value);
            if (option < 0) {
                *error = name + " has no option " + value;
                return false;
            }
            v = p->optionValues[static_cast<size_t>(option)];
        } else {
            v = std::strtof(value.c_str(), nullptr);
        }
        if (!instance.setParameter(p->index, v)) {
            *error = "FF_SET_PARAMETER refused " + name;
            return false;
        }
    }
    return true;
}

std::string rendererString() {
    auto text = [](GLenum name) {
        const GLubyte* s = glGetString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return text(GL_RENDERER) + ", OpenGL " + text(GL_VERSION);
}

}  // namespace orvo::bench
