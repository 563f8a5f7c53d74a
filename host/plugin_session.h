// One plugin module as a host holds it, from loading to unloading: the library loaded (or a
// plugin linked into this program), FF_INITIALISE_V2, its information read, instances created,
// and FF_DEINITIALISE and the unload at the end. The tools, the benchmarks and the host tests all
// meet a module through this class. The library-level steps need no GL context; instantiate()
// needs the host's context current.
#pragma once

#include "ffgl/ffgl_abi.h"
#include "host/plugin_host.h"
#include "host/plugin_module.h"

#include <string>

namespace orvo::host {

class PluginSession {
public:
    // The step that failed, so a tool can tell a module that is not there (the user's input)
    // from one that refuses to run.
    enum class Step { None, Load, Initialise, ReadInfo, Instantiate };

    PluginSession() = default;
    ~PluginSession();  // close()
    PluginSession(const PluginSession&) = delete;
    PluginSession& operator=(const PluginSession&) = delete;

    // Loads the module at path (UTF-8). initialise() comes next; in between a host hands the
    // module its log function (module().setLogCallback()), so that what initialisation says is
    // heard.
    bool load(const std::string& path);
    // Drives a plugin linked into this program instead of a module; name is what errors call it.
    void link(ffgl::FF_Main_FuncPtr plugMain, const std::string& name = "the linked-in plugin");
    // FF_INITIALISE_V2, then the information read: info, extended info, capabilities and every
    // parameter. Display names come with the first instance. Called again, it sends
    // FF_DEINITIALISE first and reads everything anew (the parameters an effect file declares may
    // have changed); instances created before keep running.
    bool initialise();
    // load() and initialise().
    bool open(const std::string& path);

    // FF_INSTANTIATE_GL with the viewport (0, 0, width, height). The first instance after the
    // information was read also reads every parameter's display name into info().
    bool instantiate(PluginInstance& instance, int width, int height);

    // FF_DEINITIALISE when initialised, then the unload. Every instance must be gone: the
    // library holds their code.
    void close();

    bool initialised() const { return initialised_; }
    const PluginInfo& info() const { return info_; }
    const PluginHost& host() const { return host_; }
    // Empty for a linked-in plugin.
    const PluginModule& module() const { return module_; }
    // The failed step and why, naming the module; Step::None and "" after a success.
    Step failedStep() const { return failedStep_; }
    const std::string& error() const { return error_; }

private:
    bool fail(Step step, const std::string& why);

    PluginModule module_;
    PluginHost host_;
    std::string name_;  // the module's path, or what a linked-in plugin is called
    PluginInfo info_;
    bool initialised_ = false;
    bool displayNamesRead_ = false;
    Step failedStep_ = Step::None;
    std::string error_;
};

}  // namespace orvo::host
