/*
 * Picks the module a tool loads, hands it an effect file through the environment, and gathers its
 * log messages. installPluginLog stores the tool name and registers collectLog. collectLog echoes
 * each message and appends it to g_log, which takePluginLog empties. g_logMutex guards both g_log
 * and g_toolName.
 */
#include "tool_modules.h"

#include "render_error.h"

#include "host/plugin_location.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace orvo::render {

namespace {

namespace fs = std::filesystem;

std::mutex g_logMutex;
std::string g_log;
const char* g_toolName = "orvo";

void FFGL_CALL collectLog(const char* message) {
    if (!message) return;
    std::lock_guard<std::mutex> lock(g_logMutex);
    std::string text = message;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    std::fprintf(stderr, "%s: plugin says: %s\n", g_toolName, text.c_str());
    g_log += text + "\n";
}

}  // namespace

std::string toolPluginPath(const std::string& effectFile, const std::string& plugin) {
    if (!effectFile.empty()) return host::defaultPluginModule(ORVO_EFFECT_FILE_PLUGIN);
    return plugin.empty() ? host::defaultPluginModule(ORVO_DEFAULT_PLUGIN) : plugin;
}

void useEffectFile(const std::string& path) {
    std::error_code error;
    if (!fs::exists(path, error)) badInput("effect file " + path + " does not exist");
    if (fs::is_directory(path, error)) badInput("effect file " + path + " is a folder, not a GLSL file");
    std::ifstream file(path, std::ios::binary);
    if (!file || file.peek() == std::ifstream::traits_type::eof())
        badInput("effect file " + path + " cannot be read or is empty");
    const fs::path absolute = fs::absolute(path, error);
    // When the absolute path cannot be formed, the path as given is used; overwrite 1 replaces any
    // earlier value.
    setenv("ORVO_EFFECT_FILE", (error ? fs::path(path) : absolute).c_str(), 1);
}

void installPluginLog(const host::PluginModule& module, const char* toolName) {
    {
        std::lock_guard<std::mutex> lock(g_logMutex);
        g_toolName = toolName;
    }
    if (module.setLogCallback()) module.setLogCallback()(collectLog);
}

std::string takePluginLog() {
    std::lock_guard<std::mutex> lock(g_logMutex);
    std::string text;
    // The swap leaves g_log empty, so each message is returned once.
    text.swap(g_log);
    return text;
}

}  // namespace orvo::render
