// What the renderer and the preview share about the modules they load: how an effect file is handed to the effect-file module, and the host log function that
// collects what a module says.
#pragma once

#include "host/plugin_module.h"

#include <string>

namespace orvo::render {

// The module a tool loads: the effect-file module for an effect file, else the module given
// (--plugin), else the plugin; the effect-file module and the plugin as installed beside the
// tool, else as built.
std::string toolPluginPath(const std::string& effectFile, const std::string& plugin);

// Names the effect file for the effect-file module (ORVO_EFFECT_FILE, as an absolute path) after
// checking that it can be read. Throws ToolError (bad input) naming the file.
void useEffectFile(const std::string& path);

// Gives the module our log function: each message goes to standard error as "TOOL: plugin says:
// ..." and is kept until takePluginLog(). Safe from any thread.
void installPluginLog(const host::PluginModule& module, const char* toolName);
std::string takePluginLog();

}  // namespace orvo::render
