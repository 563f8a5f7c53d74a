// The plugin's side of the preview, without its thread: the module's session, the one instance
// with the values the controls set, the effect file's reloads, and one frame drawn as a host
// draws it. Every call needs the worker's GL context current (the constructor too).
#pragma once

#include "host/image.h"
#include "host/plugin_host.h"
#include "host/plugin_session.h"
#include "plugin_pictures.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvo::preview {

// What tells an edited file from the one loaded: its time and size.
struct FileStamp {
    bool exists = false;
    std::filesystem::file_time_type time{};
    std::uintmax_t size = 0;
    bool operator==(const FileStamp& o) const { return exists == o.exists && time == o.time && size == o.size; }
};
FileStamp stampOf(const std::string& path);

class PreviewPlugin {
public:
    // Loads the module, initialises it, reads its parameters, applies settings (--set, by name)
    // and creates an instance at width x height. With an effect file, a file that does not
    // compile leaves no instance and says why in effectError(); a reload may bring one. Throws
    // render::ToolError: bad input for a module or an effect file that is not usable, render
    // failure for the rest.
    PreviewPlugin(const std::string& pluginPath, const std::string& effectFile, int width, int height,
                  const std::vector<std::pair<std::string, std::string>>& settings);
    ~PreviewPlugin();  // host order: instance, textures, deinitialise, unload
    PreviewPlugin(const PreviewPlugin&) = delete;
    PreviewPlugin& operator=(const PreviewPlugin&) = delete;

    // The parameters of the running instance (of the last good effect file), their values by
    // index, and the last reload's compile error ("" while the effect file compiles).
    const host::PluginInfo& info() const { return info_; }
    const std::vector<float>& values() const { return values_; }
    const std::string& effectError() const { return effectError_; }
    int reloads() const { return reloads_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const host::PluginSession& session() const { return session_; }

    // A value for the running instance and for those to come.
    void setParameter(std::uint32_t index, float value);
    // An event's press: on for the next frame, off again after it. Sending on and off before
    // one frame would show the press to no frame of a plugin that reads its events then.
    void press(std::uint32_t index);
    void resetParameters();
    void resize(int width, int height);
    // A fresh instance with the current values.
    void restart();

    enum class Reload { Unchanged, Reloaded, Failed };
    // Reads the effect file again when it changed since the last look: the module initialised
    // anew (the declared parameters may have changed; values carry over where name and type
    // match) and a new instance. On failure the last good instance runs on and effectError()
    // says why.
    Reload reloadIfChanged();

    // One frame in three steps, so each can be timed: the input picture uploaded; the host
    // clock, the presses, FF_PROCESS_OPENGL into the host framebuffer and the presses released;
    // the picture read back (premultiplied RGBA8, top row first).
    void upload(const host::Image& picture);
    ffgl::FFResult process(double hostTime, float bpm);
    host::Image read() const;

private:
    // A new instance with the values; the previous one goes only when it succeeds.
    bool instantiate(const std::vector<float>& values);

    host::PluginSession session_;
    std::string pluginPath_, effectFile_;
    host::PluginInfo info_;
    std::vector<float> defaults_, values_;
    std::vector<std::uint32_t> presses_;  // waiting for the next frame
    std::unique_ptr<host::PluginInstance> instance_;
    render::PluginPictures pictures_;  // the input, and what else the plugin's type takes
    host::HostFramebuffer output_;
    int width_ = 0, height_ = 0;
    FileStamp stamp_;
    std::string effectError_;
    int reloads_ = 0;
};

}  // namespace orvo::preview
