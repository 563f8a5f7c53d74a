// A plugin module loaded into this process: the shared library (DLL on Windows) and its two
// FFGL entry points. Loading never runs plugin code beyond the library's own static initialisers.
#pragma once

#include "ffgl/ffgl_abi.h"

#include <string>

namespace orvo::host {

class PluginModule {
public:
    PluginModule() = default;
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;
    PluginModule(PluginModule&& other) noexcept;
    PluginModule& operator=(PluginModule&& other) noexcept;

    // Loads the module at path (UTF-8) and looks up plugMain (required) and SetLogCallback
    // (optional). On failure nothing stays loaded and error() says why, naming the file.
    bool load(const std::string& path);
    // Unloads the module. Call only after FF_DEINITIALISE, with every instance gone.
    void unload();

    bool loaded() const { return library_ != nullptr; }
    ffgl::FF_Main_FuncPtr plugMain() const { return plugMain_; }
    // Null when the module does not export it (it is optional for FFGL 2.x plugins).
    ffgl::FF_SetLogCallback_FuncPtr setLogCallback() const { return setLogCallback_; }
    // Any other export of the module, or null (a module built for measuring may carry more).
    void* symbol(const char* name) const;
    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }

private:
    void* library_ = nullptr;  // dlopen handle, or HMODULE on Windows
    ffgl::FF_Main_FuncPtr plugMain_ = nullptr;
    ffgl::FF_SetLogCallback_FuncPtr setLogCallback_ = nullptr;
    std::string path_;
    std::string error_;
};

}  // namespace orvo::host
