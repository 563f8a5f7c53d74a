/*
 * Checks an effect for the orvo-fx tool. It packs the effect into a temporary module built from a
 * Linux template, loads and initialises that module as a host would, then runs two frames of a
 * synthetic keyed picture through it in a headless GL context. The module's log messages collect
 * through collectLog into a shared buffer, and takeLog empties that buffer to explain each
 * failure. Compile errors found in the log are mapped back to lines of the effect's file.
 * describeParameters formats a module's parameter list as aligned text lines.
 */
#include "fx_check.h"

#include "fx_pack.h"
#include "quiet_stream.h"

#include "host/headless_context.h"
#include "host/image.h"
#include "host/plugin_session.h"
#include "host/shader_failure_log.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace orvo::fx {

namespace {

namespace fs = std::filesystem;

// collectLog and takeLog both lock this mutex before they touch g_log.
std::mutex g_logMutex;
std::string g_log;

void FFGL_CALL collectLog(const char* message) {
    if (!message) return;
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_log += message;
    // A newline is added only when the buffer does not already end in one, so each message takes
    // its own line whether or not it brings a newline. An empty message adds nothing after a
    // complete line.
    if (g_log.empty() || g_log.back() != '\n') g_log += '\n';
}

std::string takeLog() {
    std::lock_guard<std::mutex> lock(g_logMutex);
    std::string text;
    // The swap leaves g_log empty, so each failure reports only the messages logged since the
    // previous take.
    text.swap(g_log);
    return text;
}

// A keyed performer-like test picture: an opaque ellipse with a gradient, transparent around it.
host::Image testPicture(int width, int height) {
    host::Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Pixel centres are scaled so the ellipse's semi-axes are 20% of the width and 40% of
            // the height. For 160x90 that is 32 by 36 pixels around (80, 45).
            const double dx = (x + 0.5 - width * 0.5) / (width * 0.2), dy = (y + 0.5 - height * 0.5) / (height * 0.4);
            // The edge is hard: alpha is only ever 0 or 1.
            const double alpha = std::sqrt(dx * dx + dy * dy) < 1.0 ? 1.0 : 0.0;
            std::uint8_t* p = image.pixel(x, y);
            // Colours are multiplied by alpha, so every pixel outside the ellipse is all zero.
            // Inside, red rises from left to right and green from top to bottom.
            p[0] = static_cast<std::uint8_t>(255 * alpha * x / width);
            p[1] = static_cast<std::uint8_t>(255 * alpha * y / height);
            p[2] = static_cast<std::uint8_t>(128 * alpha);
            p[3] = static_cast<std::uint8_t>(255 * alpha);
        }
    return image;
}

const char* typeName(std::uint32_t type) {
    switch (type) {
        case ffgl::FF_TYPE_BOOLEAN: return "switch";
        case ffgl::FF_TYPE_EVENT: return "button";
        case ffgl::FF_TYPE_OPTION: return "menu";
        case ffgl::FF_TYPE_INTEGER: return "whole number";
        case ffgl::FF_TYPE_XPOS: return "x position";
        case ffgl::FF_TYPE_YPOS: return "y position";
        case ffgl::FF_TYPE_HUE: return "colour hue";
        case ffgl::FF_TYPE_SATURATION: return "colour saturation";
        case ffgl::FF_TYPE_BRIGHTNESS: return "colour brightness";
        case ffgl::FF_TYPE_ALPHA: return "colour alpha";
        // Every type without its own case, including the plain standard one, is shown as "number".
        default: return "number";
    }
}

}  // namespace

std::string compileErrorsInFile(const std::vector<diagnostics::ShaderFailure>& failures, const std::string& fileName) {
    std::string text;
    for (const diagnostics::ShaderFailure& failure : failures)
        for (const diagnostics::ShaderError& error : failure.errors)
            text += (error.place.chunk == "effect source"
                         ? fileName + ":" + std::to_string(error.place.line) + ": " + error.message
                         : host::authorLine(error)) +
                    "\n";
    return text;
}

std::string describeParameters(const host::PluginInfo& info) {
    std::string text;
    char line[256];
    for (const host::ParameterInfo& p : info.parameters) {
        // The columns are padded to 20, 22 and 18 characters; a longer name pushes later columns
        // right, and snprintf cuts any line past 255 characters.
        std::snprintf(line, sizeof line, "  %-20s %-22s %-18s", p.name.c_str(), ("\"" + p.shownName() + "\"").c_str(),
                      typeName(p.type));
        text += line;
        if (p.isOption()) {
            text += "  ";
            for (size_t i = 0; i < p.optionLabels.size(); ++i) text += (i ? " | " : "") + p.optionLabels[i];
            // A menu's default is an index into its labels; an index out of range shows as "?".
            text += "  (default " + (static_cast<size_t>(p.defaultValue) < p.optionLabels.size()
                                         ? p.optionLabels[static_cast<size_t>(p.defaultValue)]
                                         : std::string("?")) + ")";
        } else if (p.type != ffgl::FF_TYPE_BOOLEAN && p.type != ffgl::FF_TYPE_EVENT) {
            std::snprintf(line, sizeof line, "  %g .. %g  (default %g)", p.minimum, p.maximum, p.defaultValue);
            text += line;
        } else {
            // A switch or button shows "on" when its default is nonzero.
            text += p.defaultValue != 0.0f ? "  (default on)" : "  (default off)";
        }
        text += "\n";
    }
    return text;
}

CheckResult checkEffect(const effect_file::EffectDefinition& effect, const std::string& linuxTemplate) {
    CheckResult result;
    const QuietStream quietOutput(STDOUT_FILENO), quietErrors(STDERR_FILENO);
    std::error_code error;
    // The process id keeps parallel checks from sharing a scratch module. If the temp folder
    // cannot be found, the path is empty and the name becomes relative to the working folder.
    const fs::path scratch = fs::temp_directory_path(error) / ("orvo-fx-check-" + std::to_string(getpid()) + ".so");
    std::string why;
    if (!packEffect(effect, linuxTemplate, scratch.string(), &why)) {
        result.errors = why;
        return result;
    }
    host::PluginSession plugin;
    const bool loaded = plugin.load(scratch.string());
    // The file is removed whether or not the load succeeded, so a failed load leaves nothing
    // behind.
    fs::remove(scratch, error);  // mapped now; the name is no longer needed
    if (!loaded) {
        result.errors = plugin.error();
        return result;
    }
    // The callback is installed before initialise, so messages logged while initialising reach
    // g_log.
    if (plugin.module().setLogCallback()) plugin.module().setLogCallback()(collectLog);
    if (!plugin.initialise()) {
        // plugin.error() is added only when reading the info failed; for other failing steps the
        // log alone is the explanation.
        const bool said = plugin.failedStep() == host::PluginSession::Step::ReadInfo;
        result.errors = "the module refused the effect: " + takeLog() + (said ? plugin.error() : "");
        return result;
    }
    result.info = plugin.info();
    host::HeadlessContext context;
    // The context is made after initialise, so a module that refuses the effect fails without
    // needing GL.
    if (!context.create() || !host::loadGLEntryPoints(&why)) {
        result.errors = "no OpenGL 4.1 context to compile on: " + (context.error().empty() ? why : context.error());
        return result;
    }
    constexpr int kWidth = 160, kHeight = 90;
    {
        host::PluginInstance instance;
        if (!plugin.instantiate(instance, kWidth, kHeight)) {
            const std::string log = takeLog();
            // The log is parsed for shader failures. If it holds any, only the mapped compile
            // errors are reported; otherwise the whole log is.
            const std::vector<diagnostics::ShaderFailure> failures = host::readShaderFailures(log);
            result.errors = !failures.empty() ? compileErrorsInFile(failures, effect.fileName)
                                              : "the effect does not instantiate: " + log;
            return result;
        }
        result.info = plugin.info();  // with the display names the instance gave
        host::InputTexture input;
        host::HostFramebuffer output;
        if (!input.create(testPicture(kWidth, kHeight)) || !output.create(kWidth, kHeight)) {
            result.errors = "cannot make the test picture's textures";
            return result;
        }
        // Two frames run at times 0 and 1/30 s. setTime's result is not checked; only
        // processFrame's is.
        for (int frame = 0; frame < 2; ++frame) {
            instance.setTime(frame / 30.0);
            if (instance.processFrame(input, output) != ffgl::FF_SUCCESS) {
                result.errors = "the effect refused frame " + std::to_string(frame + 1) + ": " + takeLog();
                return result;
            }
        }
        instance.deinstantiate();
        input.release();
        output.release();
    }
    plugin.close();
    // ok is set only here, after every step has passed; each early return skips it and fills
    // errors.
    result.ok = true;
    return result;
}

}  // namespace orvo::fx
