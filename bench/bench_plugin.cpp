/*
 * Turns either the plugin linked into the program or a module loaded from a path into an open,
 * initialised plugin session, and creates instances whose parameters are set from named settings.
 * A setting whose parameter has options is looked up by its label and mapped to that option's
 * value, and any other setting is parsed as a float. Per-stage timings come straight from the
 * linked plugin, or from a function the module exports, which is looked up once at open. close
 * clears that function pointer before the session closes, and the destructor calls close. The file
 * also defines the two looks and reads the renderer string of the current context.
 */
#include "bench_plugin.h"

#include "plugin_entry.h"

#include <GL/glew.h>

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
    linked_ = modulePath.empty();
    if (linked_) {
        if (!linkedPlugMain()) {
            *error = "this program has no plugin linked in: give --plugin";
            return false;
        }
        session_.link(linkedPlugMain());
    } else {
        if (!session_.load(modulePath)) {
            *error = session_.error();
            return false;
        }
        // The module may not export this symbol; the pointer then stays null and
        // lastStageMilliseconds reports false.
        moduleStageTimes_ =
            reinterpret_cast<void (*)(double*)>(session_.module().symbol("orvoBenchLastStageMilliseconds"));
    }
    if (!session_.initialise()) {
        *error = session_.error();
        return false;
    }
    return true;
}

bool BenchPlugin::lastStageMilliseconds(double milliseconds[kStageCount]) const {
    if (linked_) return bench::lastStageMilliseconds(milliseconds);
    if (!moduleStageTimes_) return false;
    moduleStageTimes_(milliseconds);
    return true;
}

void BenchPlugin::close() {
    // The pointer points into the module, so it is cleared before the session unloads it.
    moduleStageTimes_ = nullptr;
    session_.close();
}

bool BenchPlugin::instantiate(host::PluginInstance& instance, int width, int height, const Settings& settings,
                              std::string* error) {
    if (!session_.instantiate(instance, width, height)) {
        *error = session_.error();
        return false;
    }
    for (const auto& [name, value] : settings) {
        const host::ParameterInfo* p = info().findParameter(name);
        if (!p) {
            *error = "the plugin has no parameter " + name;
            return false;
        }
        float v = 0.0f;
        // For an option, the label such as "Viscous" is turned into an index, and that index picks
        // the float sent to the plugin from optionValues.
        if (p->isOption()) {
            const int option = p->optionIndex(value);
            if (option < 0) {
                *error = name + " has no option " + value;
                return false;
            }
            v = p->optionValues[static_cast<size_t>(option)];
        } else {
            // strtof is called without checking its end pointer, so text that is not a number sets
            // the parameter to 0.
            v = std::strtof(value.c_str(), nullptr);
        }
        // The first refused setting ends the loop. The instance has already been created at this
        // point and stays with the caller.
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
        // glGetString gives null when there is no usable context, and that is shown as "?".
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return text(GL_RENDERER) + ", OpenGL " + text(GL_VERSION);
}

}  // namespace orvo::bench
