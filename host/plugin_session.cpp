/*
 * Drives one plugin through PluginModule and PluginHost. load() or link() builds host_ around a
 * plugMain; initialise() sends FF_INITIALISE_V2 and fills info_; instantiate() creates instances;
 * close() deinitialises and unloads. Each public step except close() clears failedStep_ and error_
 * first, so after a success they read Step::None and "".
 */
#include "host/plugin_session.h"

namespace orvo::host {

PluginSession::~PluginSession() { close(); }

// Returns false so a step can end with return fail(...).
bool PluginSession::fail(Step step, const std::string& why) {
    failedStep_ = step;
    error_ = why;
    return false;
}

bool PluginSession::load(const std::string& path) {
    close();
    failedStep_ = Step::None;
    error_.clear();
    if (!module_.load(path)) return fail(Step::Load, module_.error());
    // close() above has already deinitialised the old plugin and reset host_, so the new host
    // starts clean.
    host_ = PluginHost(module_.plugMain());
    name_ = path;
    return true;
}

void PluginSession::link(ffgl::FF_Main_FuncPtr plugMain, const std::string& name) {
    close();
    failedStep_ = Step::None;
    error_.clear();
    host_ = PluginHost(plugMain);
    name_ = name;
}

bool PluginSession::initialise() {
    failedStep_ = Step::None;
    error_.clear();
    info_ = PluginInfo{};
    displayNamesRead_ = false;
    // Neither load() nor link() has run since the last close().
    if (!host_.plugMain()) return fail(Step::Load, "no module is loaded");
    // A repeated call sends FF_DEINITIALISE first, so the plugin never sees two initialisations in
    // a row.
    if (initialised_) host_.deinitialise();
    initialised_ = host_.initialise();
    if (!initialised_) return fail(Step::Initialise, name_ + ": the plugin refused to initialise");
    std::string why;
    if (!host_.readInfo(&info_, &why)) return fail(Step::ReadInfo, name_ + ": " + why);
    return true;
}

bool PluginSession::open(const std::string& path) { return load(path) && initialise(); }

bool PluginSession::instantiate(PluginInstance& instance, int width, int height) {
    failedStep_ = Step::None;
    error_.clear();
    if (!initialised_) return fail(Step::Instantiate, name_ + ": not initialised, so no instance can be created");
    if (!instance.instantiate(host_, width, height))
        return fail(Step::Instantiate, name_ + ": the plugin could not create an instance (" + std::to_string(width) +
                                           "x" + std::to_string(height) + ")");
    // Display names need an instance handle, so they are read with the first instance after each
    // initialise(), which resets this flag.
    if (!displayNamesRead_) {
        host_.readDisplayNames(instance.handle(), &info_);
        displayNamesRead_ = true;
    }
    return true;
}

void PluginSession::close() {
    // FF_DEINITIALISE runs plugin code, so it must come before the library is unloaded.
    if (initialised_) host_.deinitialise();
    initialised_ = false;
    displayNamesRead_ = false;
    module_.unload();
    host_ = PluginHost();
}

}  // namespace orvo::host
