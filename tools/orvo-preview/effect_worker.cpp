#include "effect_worker.h"

#include "compile_error.h"
#include "demo_clip.h"
#include "host/headless_context.h"
#include "host/plugin_module.h"
#include "plugin_pictures.h"
#include "render_error.h"
#include "render_parameters.h"
#include "tool_modules.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>

namespace orvo::preview {

namespace {

namespace fs = std::filesystem;

double nowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What tells an edited file from the one loaded: its time and size.
struct FileStamp {
    bool exists = false;
    fs::file_time_type time{};
    std::uintmax_t size = 0;
    bool operator==(const FileStamp& o) const { return exists == o.exists && time == o.time && size == o.size; }
};

FileStamp stampOf(const std::string& path) {
    FileStamp stamp;
    std::error_code error;
    stamp.time = fs::last_write_time(path, error);
    if (error) return {};
    stamp.size = fs::file_size(path, error);
    stamp.exists = !error;
    return stamp;
}

// The loaded module and what the host holds of it, torn down in host order whatever happens:
// instance, textures, deinitialise, unload.
struct Session {
    host::PluginModule module;
    host::PluginHost host;
    bool initialised = false;
    host::PluginInfo info;
    std::unique_ptr<host::PluginInstance> instance;
    render::PluginPictures pictures;  // the input, and what else the plugin's type takes
    host::HostFramebuffer output;

    ~Session() {
        instance.reset();
        pictures.release();
        output.release();
        if (initialised) host.deinitialise();
        module.unload();
    }

    // Initialises the module again, so an effect file's declared inputs are read again; the live
    // instance runs on meanwhile. False when the module refuses (a header fault) or says nothing.
    bool reinitialise(host::PluginInfo* fresh) {
        if (initialised) host.deinitialise();
        initialised = host.initialise();
        return initialised && host.readInfo(fresh);
    }

    bool instantiate(int width, int height, const std::vector<float>& values) {
        auto fresh = std::make_unique<host::PluginInstance>();
        if (!fresh->instantiate(host, width, height)) return false;
        for (std::uint32_t i = 0; i < values.size(); ++i) fresh->setParameter(i, values[i]);
        instance = std::move(fresh);  // the previous instance is deinstantiated here
        return true;
    }
};

}  // namespace

EffectWorker::EffectWorker(WorkerSettings settings, std::unique_ptr<render::FrameSource> source, GLFWwindow* context)
    : settings_(std::move(settings)), source_(std::move(source)), context_(context) {
    commands_.playing = settings_.playing;
    commands_.timeScale = settings_.timeScale;
}

EffectWorker::~EffectWorker() { stop(); }

void EffectWorker::start() { thread_ = std::thread([this] { run(); }); }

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

void EffectWorker::resetParameters() {
    std::lock_guard<std::mutex> lock(mutex_);
    commands_.parameters.clear();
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
    using render::badInput;
    using render::renderFailure;
    std::string error;
    if (!host::loadGLEntryPoints(&error)) renderFailure("no OpenGL entry points: " + error);

    Session s;
    if (!s.module.load(settings_.pluginPath)) badInput("cannot load the plugin " + s.module.error());
    render::installPluginLog(s.module, "orvo-preview");
    s.host = host::PluginHost(s.module.plugMain());
    if (!s.host.initialise()) {
        if (!settings_.effectFile.empty())
            badInput("the effect file " + settings_.effectFile + " has a fault:\n" + describeCompileError(render::takePluginLog()));
        renderFailure(settings_.pluginPath + ": the plugin refused to initialise");
    }
    s.initialised = true;
    if (!s.host.readInfo(&s.info, &error)) renderFailure(settings_.pluginPath + ": " + error);

    const bool watching = !settings_.effectFile.empty();
    int width = settings_.width, height = settings_.height;
    std::vector<float> defaults, values;
    for (const host::ParameterInfo& p : s.info.parameters) defaults.push_back(p.defaultValue);
    values = defaults;
    for (const render::ParameterValue& set : render::resolveSettings(s.info, settings_.settings))
        values[set.index] = set.value;

    FileStamp stamp = watching ? stampOf(settings_.effectFile) : FileStamp{};
    std::string effectError;
    int reloads = 0;
    bool namesRead = false;
    auto readNames = [&] {
        if (namesRead || !s.instance) return;
        s.host.readDisplayNames(s.instance->handle(), &s.info);
        namesRead = true;
    };
    render::takePluginLog();
    if (!s.instantiate(width, height, values)) {
        if (!watching)
            renderFailure(settings_.pluginPath + ": the plugin could not create an instance (" + std::to_string(width) +
                          "x" + std::to_string(height) + ")");
        effectError = describeCompileError(render::takePluginLog());
    }
    readNames();
    if (!s.output.create(width, height)) renderFailure("cannot create the host framebuffer");

    auto publish = [&] {
        std::lock_guard<std::mutex> lock(mutex_);
        report_.ready = true;
        report_.info = s.info;
        report_.values = values;
        report_.effectError = effectError;
        report_.reloads = reloads;
        report_.width = width;
        report_.height = height;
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
            const bool idle = settings_.scriptedFrames > 0 ? frames >= settings_.scriptedFrames
                                                           : !commands_.playing && commands_.steps == 0;
            if (idle && !commands_.quit && commands_.parameters.empty() && !commands_.reset && !commands_.restart &&
                commands_.width == 0)
                wake_.wait_for(lock, std::chrono::milliseconds(100));
            c = commands_;
            commands_.parameters.clear();
            commands_.reset = commands_.restart = false;
            commands_.steps = 0;
            commands_.width = commands_.height = 0;
        }
        if (c.quit) break;

        bool changed = false, redraw = false;
        for (const auto& [index, value] : c.parameters) {
            if (index >= values.size()) continue;
            values[index] = value;
            if (s.instance) s.instance->setParameter(index, value);
            changed = redraw = true;
        }
        if (c.reset) {
            values = defaults;
            if (s.instance)
                for (std::uint32_t i = 0; i < values.size(); ++i) s.instance->setParameter(i, values[i]);
            changed = redraw = true;
        }
        if (c.width > 0 && (c.width != width || c.height != height)) {
            width = c.width;
            height = c.height;
            s.output.release();
            if (!s.output.create(width, height)) renderFailure("cannot create the host framebuffer");
            if (s.instance) s.instance->resize(width, height);
            changed = redraw = true;
        }
        if (c.restart) {
            hostTime = 0;
            lastFrameWall = -1;
            render::takePluginLog();
            if (!s.instantiate(width, height, values) && watching) effectError = describeCompileError(render::takePluginLog());
            changed = redraw = true;
        }
        // The file is looked at before every frame, so a save between two frames shows in the next.
        if (watching) {
            const FileStamp now = stampOf(settings_.effectFile);
            if (!(now == stamp)) {
                stamp = now;
                render::takePluginLog();
                // The declared inputs may have changed: values carry over where the names match.
                host::PluginInfo fresh;
                std::vector<float> freshDefaults, freshValues;
                const bool declared = s.reinitialise(&fresh);
                for (const host::ParameterInfo& p : fresh.parameters) {
                    freshDefaults.push_back(p.defaultValue);
                    const host::ParameterInfo* before = nullptr;
                    for (const host::ParameterInfo& old : s.info.parameters)
                        if (old.name == p.name && old.type == p.type) before = &old;
                    freshValues.push_back(before && before->index < values.size() ? values[before->index] : p.defaultValue);
                }
                if (declared && s.instantiate(width, height, freshValues)) {
                    s.info = fresh;
                    defaults = freshDefaults;
                    values = freshValues;
                    effectError.clear();
                    ++reloads;
                    namesRead = false;
                    readNames();
                    if (settings_.verbose) std::printf("reloaded %s\n", settings_.effectFile.c_str());
                } else {
                    effectError = describeCompileError(render::takePluginLog());
                    if (settings_.verbose) std::printf("effect error: %s\n", effectError.c_str());
                }
                std::fflush(stdout);
                changed = redraw = true;
            }
        }
        if (changed) publish();

        const bool scripted = settings_.scriptedFrames > 0;
        const bool draw = scripted ? frames < settings_.scriptedFrames : c.playing || c.steps > 0 || redraw;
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
        lastFrameWall = c.playing ? wall : -1;

        StageTimes times;
        const double t0 = nowSeconds();
        if (!source_) {
            picture = demo::renderDemoFrame(width, height, hostTime);
        } else if (!source_->next(inputIndex++, hostTime, &picture)) {
            // The input ended: start it again.
            source_ = render::openFrameSource(settings_.input, width, height, 0);
            inputIndex = 0;
            if (!source_->next(inputIndex++, hostTime, &picture)) badInput("the input " + settings_.input + " has no frames");
        }
        if (!s.pictures.upload(picture, s.info.pluginType)) renderFailure("cannot upload the input");
        glFinish();
        const double t1 = nowSeconds();
        const double bars = hostTime * 120.0 / 60.0 / 4.0;
        s.output.clear(0, 0, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (s.instance) {
            s.instance->setTime(hostTime);
            s.instance->setBeatInfo(120.0f, static_cast<float>(bars - std::floor(bars)));
            if (s.instance->processFrame(s.pictures.list(), s.output) != ffgl::FF_SUCCESS && settings_.verbose)
                std::printf("the plugin failed frame %d\n", frames + 1);
        }
        glFinish();
        const double t2 = nowSeconds();
        host::Image shown = s.output.read();
        const double t3 = nowSeconds();
        ++frames;

        frameWalls.push_back(t3);
        while (frameWalls.size() > 2 && frameWalls.back() - frameWalls.front() > 2.0) frameWalls.pop_front();
        times.input = (t1 - t0) * 1000;
        times.plugin = (t2 - t1) * 1000;
        times.readback = (t3 - t2) * 1000;
        if (frameWalls.size() > 1)
            times.framesPerSecond = (frameWalls.size() - 1) / (frameWalls.back() - frameWalls.front());
        {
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
