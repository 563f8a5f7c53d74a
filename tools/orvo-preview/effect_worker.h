// The plugin's side of the preview: one thread that owns a GL context shared with the window's
// and drives the module only through plugMain, as a host's render thread does. On the software
// renderer a frame of the effect takes a third of a second or more, so it runs here while the
// window draws its controls at every refresh. The window talks to it through commands and takes
// the latest finished frame; every plugMain call happens on this thread.
#pragma once

#include "host/image.h"
#include "host/plugin_host.h"
#include "render_input.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct GLFWwindow;

namespace orvo::preview {

struct WorkerSettings {
    std::string pluginPath;
    std::string effectFile;  // watched and reloaded when set
    std::string input;       // as given ("" = the demo); reopened when it ends, so it loops
    int width = 640, height = 360;
    std::vector<std::pair<std::string, std::string>> settings;  // --set, resolved by the worker
    double timeScale = 1.0;
    double bpm = 120;  // beat info, four beats to the bar
    bool playing = true;
    int scriptedFrames = 0;  // > 0: exactly this many frames, each 1/30 s of host time apart
    bool verbose = false;
};

// Wall-clock milliseconds of the stages of the last frame, each ended by glFinish.
struct StageTimes {
    double input = 0;   // the input picture made and uploaded
    double plugin = 0;  // FF_PROCESS_OPENGL
    double readback = 0;
    double framesPerSecond = 0;  // effect frames, averaged over the last second or so
};

// What the window shows, copied out under the lock.
struct WorkerReport {
    bool ready = false;           // info and values are filled
    host::PluginInfo info;
    std::vector<float> values;    // current parameter values, by index
    int frameNumber = 0;          // frames drawn so far (the image's number)
    StageTimes times;
    double hostTime = 0;
    int width = 0, height = 0;
    std::string effectError;      // the last reload's compile error; empty when the effect runs
    int reloads = 0;
    std::string fatal;            // the worker stopped: why
    int fatalCode = 0;            // exit code that goes with it
};

class EffectWorker {
public:
    // source: the input pictures (the demo when null). context: a hidden window whose context
    // shares objects with the preview window; it becomes current on the worker's thread.
    EffectWorker(WorkerSettings settings, std::unique_ptr<render::FrameSource> source, GLFWwindow* context);
    ~EffectWorker();  // stops the thread
    EffectWorker(const EffectWorker&) = delete;
    EffectWorker& operator=(const EffectWorker&) = delete;

    void start();
    void stop();

    // Commands, applied before the next frame.
    void setParameter(std::uint32_t index, float value);
    // An event parameter's press: on for the next frame only.
    void press(std::uint32_t index);
    void resetParameters();
    void restart();  // a fresh instance and host time 0
    void setPlaying(bool playing);
    void step();
    void setTimeScale(double scale);
    void setRenderSize(int width, int height);

    // The report, and the newest frame when one came since the last call (premultiplied RGBA8,
    // top row first).
    WorkerReport report() const;
    bool takeFrame(host::Image* frame, int* number);

private:
    struct Commands {
        std::vector<std::pair<std::uint32_t, float>> parameters;
        std::vector<std::uint32_t> presses;
        bool reset = false, restart = false;
        bool playing = true;
        int steps = 0;
        double timeScale = 1.0;
        int width = 0, height = 0;
        bool quit = false;
    };

    void run();
    void runSession();
    void fail(int code, const std::string& message);

    WorkerSettings settings_;
    std::unique_ptr<render::FrameSource> source_;
    GLFWwindow* context_;
    std::thread thread_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    Commands commands_;
    WorkerReport report_;
    host::Image frame_;
    bool frameIsNew_ = false;
};

}  // namespace orvo::preview
