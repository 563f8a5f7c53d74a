/*
 * Runs the plugin on its own thread. The window's calls only queue commands in commands_ under
 * mutex_ and wake the thread. runSession copies those commands once per loop, applies them to the
 * PreviewPlugin, picks a host time, renders one frame and hands the result back through report_
 * and frame_. run makes the shared context current first and turns an escaping exception into
 * report_.fatal for the window to poll. start spawns the thread; stop, which the destructor also
 * runs, sets quit and joins.
 */
#include "effect_worker.h"

#include "demo_clip.h"
#include "host/headless_context.h"
#include "preview_plugin.h"
#include "render_error.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <deque>

namespace orvo::preview {

namespace {

// Steady clock, so frame times and host time never jump when the system clock is changed; only
// differences of these values are used.
double nowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

EffectWorker::EffectWorker(WorkerSettings settings, std::unique_ptr<render::FrameSource> source, GLFWwindow* context)
    : settings_(std::move(settings)), source_(std::move(source)), context_(context) {
    // Playing state and time scale persist in commands_ across loops, unlike the one-shot fields,
    // so they start from the settings.
    commands_.playing = settings_.playing;
    commands_.timeScale = settings_.timeScale;
}

EffectWorker::~EffectWorker() { stop(); }

void EffectWorker::start() { thread_ = std::thread([this] { run(); }); }

// The joinable check makes a second call harmless: main stops the worker and then the destructor
// calls stop again.
void EffectWorker::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        commands_.quit = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void EffectWorker::setParameter(std::uint32_t index, float value) {
    std::lock_guard<std::mutex> lock(mutex_);
    commands_.parameters.emplace_back(index, value);
    wake_.notify_all();
}

void EffectWorker::press(std::uint32_t index) {
    std::lock_guard<std::mutex> lock(mutex_);
    commands_.presses.push_back(index);
    wake_.notify_all();
}

// Values and presses still queued are dropped, so the reset wins over anything asked before it.
void EffectWorker::resetParameters() {
    std::lock_guard<std::mutex> lock(mutex_);
    commands_.parameters.clear();
    commands_.presses.clear();
    commands_.reset = true;
    wake_.notify_all();
}

void EffectWorker::restart() {
    std::lock_guard<std::mutex> lock(mutex_);
    commands_.restart = true;
    wake_.notify_all();
}

void EffectWorker::setPlaying(bool playing) {
    std::lock_guard<std::mutex> lock(mutex_);
    commands_.playing = playing;
    wake_.notify_all();
}

void EffectWorker::step() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++commands_.steps;
    wake_.notify_all();
}

// No notify: a paused, idle worker picks up the new scale when it next wakes, within about 100 ms.
void EffectWorker::setTimeScale(double scale) {
    std::lock_guard<std::mutex> lock(mutex_);
    commands_.timeScale = scale;
}

void EffectWorker::setRenderSize(int width, int height) {
    std::lock_guard<std::mutex> lock(mutex_);
    commands_.width = width;
    commands_.height = height;
    wake_.notify_all();
}

WorkerReport EffectWorker::report() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return report_;
}

// Each finished frame is handed out once; frame_ is moved out, so later calls return false until
// the worker stores the next frame.
bool EffectWorker::takeFrame(host::Image* frame, int* number) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!frameIsNew_) return false;
    *frame = std::move(frame_);
    *number = report_.frameNumber;
    frameIsNew_ = false;
    return true;
}

void EffectWorker::fail(int code, const std::string& message) {
    std::lock_guard<std::mutex> lock(mutex_);
    report_.fatal = message;
    report_.fatalCode = code;
}

// The GL context can be current on one thread only, so the worker takes it for the whole session
// and releases it at the end. A ToolError keeps its exit code; any other exception becomes
// kExitRenderFailure.
void EffectWorker::run() {
    glfwMakeContextCurrent(context_);
    try {
        runSession();
    } catch (const render::ToolError& error) {
        fail(error.code(), error.what());
    } catch (const std::exception& error) {
        fail(render::kExitRenderFailure, error.what());
    }
    glfwMakeContextCurrent(nullptr);
}

void EffectWorker::runSession() {
    std::string error;
    if (!host::loadGLEntryPoints(&error)) render::renderFailure("no OpenGL entry points: " + error);
    PreviewPlugin plugin(settings_.pluginPath, settings_.effectFile, settings_.width, settings_.height,
                         settings_.settings);

    // Run before the loop so the window gets ready, the parameter list and the size before the
    // first frame, and again after anything that changes them.
    auto publish = [&] {
        std::lock_guard<std::mutex> lock(mutex_);
        report_.ready = true;
        report_.info = plugin.info();
        report_.values = plugin.values();
        report_.effectError = plugin.effectError();
        report_.reloads = plugin.reloads();
        report_.width = plugin.width();
        report_.height = plugin.height();
    };
    publish();

    double hostTime = 0, lastFrameWall = -1;
    int frames = 0, inputIndex = 0;
    std::deque<double> frameWalls;
    host::Image picture;
    for (;;) {
        Commands c;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Scripted runs go idle once their frame count is reached; interactive ones when
            // paused with no steps pending.
            const bool idle = settings_.scriptedFrames > 0 ? frames >= settings_.scriptedFrames
                                                           : !commands_.playing && commands_.steps == 0;
            // The wait only happens when there is nothing to do, and it times out after 100 ms, so
            // a paused preview still checks the effect file about ten times a second.
            if (idle && !commands_.quit && commands_.parameters.empty() && commands_.presses.empty() &&
                !commands_.reset && !commands_.restart && commands_.width == 0)
                wake_.wait_for(lock, std::chrono::milliseconds(100));
            // The copy is taken and the one-shot fields cleared under the same lock, so a command
            // queued during this frame waits for the next loop and is not lost.
            c = commands_;
            commands_.parameters.clear();
            commands_.presses.clear();
            commands_.reset = commands_.restart = false;
            commands_.steps = 0;
            commands_.width = commands_.height = 0;
        }
        if (c.quit) break;

        bool changed = false;
        // Parameters are applied before the reset, so a reset in the same batch overrides them.
        for (const auto& [index, value] : c.parameters) plugin.setParameter(index, value);
        for (std::uint32_t index : c.presses) plugin.press(index);
        changed = !c.parameters.empty() || !c.presses.empty();
        if (c.reset) {
            plugin.resetParameters();
            changed = true;
        }
        // A width of 0 means no resize was asked; an unchanged size is skipped.
        if (c.width > 0 && (c.width != plugin.width() || c.height != plugin.height())) {
            plugin.resize(c.width, c.height);
            changed = true;
        }
        if (c.restart) {
            hostTime = 0;
            lastFrameWall = -1;
            plugin.restart();
            changed = true;
        }
        // The file is looked at before every frame, so a save between two frames shows in the next.
        const PreviewPlugin::Reload reload = plugin.reloadIfChanged();
        if (reload != PreviewPlugin::Reload::Unchanged) {
            if (settings_.verbose && reload == PreviewPlugin::Reload::Reloaded)
                std::printf("reloaded %s\n", settings_.effectFile.c_str());
            if (settings_.verbose && reload == PreviewPlugin::Reload::Failed)
                std::printf("effect error: %s\n", plugin.effectError().c_str());
            std::fflush(stdout);
            changed = true;
        }
        if (changed) publish();

        const bool scripted = settings_.scriptedFrames > 0;
        // Paused, a frame is still drawn after any change, so a slider moved on a paused preview
        // shows at once.
        const bool draw = scripted ? frames < settings_.scriptedFrames : c.playing || c.steps > 0 || changed;
        if (!draw) continue;

        // Host time: fixed steps in a scripted run, so a screenshot depends only on the command
        // line; the wall clock while playing; one 30th of a second per step.
        const double wall = nowSeconds();
        if (scripted) {
            hostTime = frames / 30.0 * c.timeScale;
        } else if (c.playing && lastFrameWall >= 0) {
            hostTime += (wall - lastFrameWall) * c.timeScale;
        } else if (c.steps > 0) {
            hostTime += c.steps / 30.0 * c.timeScale;
        }
        // Cleared while paused, so resuming does not add the paused interval; the first playing
        // frame adds nothing.
        lastFrameWall = c.playing ? wall : -1;

        StageTimes times;
        const double t0 = nowSeconds();
        // Without a source the demo pattern is drawn at the plugin's current size.
        if (!source_) {
            picture = demo::renderDemoFrame(plugin.width(), plugin.height(), hostTime);
        } else if (!source_->next(inputIndex++, hostTime, &picture)) {
            // The input ended: start it again.
            source_ = render::openFrameSource(settings_.input, plugin.width(), plugin.height(), 0);
            // The reopened source starts again at index 0; an input that yields no frame even then
            // is reported as bad input.
            inputIndex = 0;
            if (!source_->next(inputIndex++, hostTime, &picture))
                render::badInput("the input " + settings_.input + " has no frames");
        }
        plugin.upload(picture);
        // glFinish before each timestamp makes the stage times measure finished GPU work, not just
        // queued commands.
        glFinish();
        const double t1 = nowSeconds();
        if (plugin.process(hostTime, static_cast<float>(settings_.bpm)) != ffgl::FF_SUCCESS && settings_.verbose)
            std::printf("the plugin failed frame %d\n", frames + 1);
        glFinish();
        const double t2 = nowSeconds();
        host::Image shown = plugin.read();
        const double t3 = nowSeconds();
        ++frames;

        // The queue keeps roughly the last two seconds of frame ends, never fewer than two
        // entries. For example, 31 timestamps spanning 1.0 s give 30 frames per second.
        frameWalls.push_back(t3);
        while (frameWalls.size() > 2 && frameWalls.back() - frameWalls.front() > 2.0) frameWalls.pop_front();
        times.input = (t1 - t0) * 1000;
        times.plugin = (t2 - t1) * 1000;
        times.readback = (t3 - t2) * 1000;
        if (frameWalls.size() > 1)
            times.framesPerSecond = (frameWalls.size() - 1) / (frameWalls.back() - frameWalls.front());
        {
            // The frame and its number are stored together under the lock, so takeFrame always
            // returns matching values.
            std::lock_guard<std::mutex> lock(mutex_);
            frame_ = std::move(shown);
            frameIsNew_ = true;
            report_.frameNumber = frames;
            report_.times = times;
            report_.hostTime = hostTime;
        }
        if (settings_.verbose) {
            std::printf("frame %d\n", frames);
            std::fflush(stdout);
        }
    }
}

}  // namespace orvo::preview
