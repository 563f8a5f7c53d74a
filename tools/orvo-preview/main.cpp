// orvo-preview: the plugin live in a window with its controls. The plugin runs on a worker thread
// in a context shared with the window (effect_worker.h); this thread draws the latest picture and
// the controls at every refresh. See --help.
#include "controls_panel.h"
#include "effect_worker.h"
#include "frame_view.h"
#include "host/headless_context.h"
#include "orvo_version.h"
#include "preview_options.h"
#include "render_error.h"
#include "render_input.h"
#include "tool_modules.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

namespace {

using namespace orvo;
using namespace orvo::preview;

// The window's width is the picture's width plus this panel.
constexpr float kPanelWidth = 360;
// Height of the compile-error strip under the picture. With the 600 minimum, a 640x360 view gives
// a 1000x600 window.
constexpr int kErrorStripHeight = 150;

void onGlfwError(int, const char* description) { std::fprintf(stderr, "orvo-preview: GLFW: %s\n", description); }

// Keys act once per press, and only when the controls are not typing.
class KeyPresses {
public:
    // Edge detection: std::exchange stores the key's new state and returns the old one, which
    // starts false. A held key is therefore reported on its first frame only.
    bool pressed(GLFWwindow* window, int key) {
        const bool down = glfwGetKey(window, key) == GLFW_PRESS;
        const bool was = std::exchange(down_[key], down);
        return down && !was && !ImGui::GetIO().WantTextInput;
    }

private:
    std::map<int, bool> down_;
};

// Declared only after glfwInit succeeds, so glfwTerminate runs only after a successful init. The
// worker's window is destroyed before the window it shares with.
struct Windows {
    GLFWwindow* main = nullptr;
    GLFWwindow* worker = nullptr;  // hidden; its context shares objects with the main one
    ~Windows() {
        if (worker) glfwDestroyWindow(worker);
        if (main) glfwDestroyWindow(main);
        glfwTerminate();
    }
};

void windowSizeFor(int viewWidth, int viewHeight, int* width, int* height) {
    *width = viewWidth + static_cast<int>(kPanelWidth);
    *height = std::max(viewHeight + kErrorStripHeight, 600);
}

// The module a run loads: the effect-file module for --effect, else --plugin's, else the
// installed or built plugin.
int run(const Options& options) {
    // The plugin clock follows host time, so pausing stops every animation and a scripted run
    // depends only on its command line.
    setenv("FX_DEMO_CLOCK", "1", 0);

    WorkerSettings settings;
    settings.input = options.input;
    settings.settings = options.settings;
    settings.timeScale = options.timeScale;
    settings.bpm = options.bpm;
    settings.playing = !options.paused;
    settings.verbose = options.verbose;
    // A frame count is scripted only when a screenshot is asked; then --after frames are drawn.
    settings.scriptedFrames = options.screenshot.empty() ? 0 : options.after;
    if (!options.effect.empty()) {
        render::useEffectFile(options.effect);
        // The worker watches the path that useEffectFile left in ORVO_EFFECT_FILE.
        settings.effectFile = std::getenv("ORVO_EFFECT_FILE");
    }
    settings.pluginPath = render::toolPluginPath(options.effect, options.plugin);
    {
        std::error_code error;
        // The error_code overload reports a filesystem error as not existing instead of throwing.
        if (!std::filesystem::exists(settings.pluginPath, error))
            render::badInput("plugin " + settings.pluginPath + " does not exist");
    }

    std::unique_ptr<render::FrameSource> source;
    const int demoWidth = options.width ? options.width : 640, demoHeight = options.height ? options.height : 360;
    if (!options.input.empty()) source = render::openFrameSource(options.input, demoWidth, demoHeight, 0);
    // Size order: an explicit option, else the input's own size, else the demo's 640x360.
    settings.width = options.width ? options.width : source ? source->width() : demoWidth;
    settings.height = options.height ? options.height : source ? source->height() : demoHeight;
    if (settings.width < 16 || settings.height < 16) render::badInput("the input is too small (16x16 at least)");

    glfwSetErrorCallback(onGlfwError);
    if (!glfwInit()) render::renderFailure("no display: cannot open a window (is DISPLAY set? try xvfb-run)");
    Windows windows;
    // OpenGL 4.1 core; ImGui's renderer is set up below with the matching "#version 410 core".
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    int windowWidth = 0, windowHeight = 0;
    windowSizeFor(settings.width, settings.height, &windowWidth, &windowHeight);
    windows.main = glfwCreateWindow(windowWidth, windowHeight, "orvo-preview", nullptr, nullptr);
    if (!windows.main) render::renderFailure("cannot open an OpenGL 4.1 core window");
    // The hint applies to windows created after it, so only the worker's window is hidden. Passing
    // windows.main makes its context share textures with the main one.
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    windows.worker = glfwCreateWindow(16, 16, "orvo-preview plugin", nullptr, windows.main);
    if (!windows.worker) render::renderFailure("cannot create the plugin's shared OpenGL context");

    // The main context belongs to this thread; the worker makes the other one current on its own
    // thread.
    glfwMakeContextCurrent(windows.main);
    glfwSwapInterval(1);
    std::string error;
    if (!host::loadGLEntryPoints(&error)) render::renderFailure("no OpenGL entry points: " + error);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini left in the user's folder
    ImGui::StyleColorsDark();
    ImGui_ImplGlfw_InitForOpenGL(windows.main, true);
    ImGui_ImplOpenGL3_Init("#version 410 core");

    int exitCode = render::kExitOk;
    {
        // This block ends before the ImGui shutdown and the Windows destructor. That stops the
        // worker's thread before its context's window can be destroyed.
        EffectWorker worker(settings, std::move(source), windows.worker);
        worker.start();
        PanelState panel;
        panel.playing = settings.playing;
        panel.timeScale = static_cast<float>(settings.timeScale);
        FrameTexture texture;
        KeyPresses keys;
        host::Image frame, shownFrame;
        int frameNumber = 0, uiFrames = 0, screenshots = 0;
        int viewWidth = settings.width, viewHeight = settings.height;

        while (!glfwWindowShouldClose(windows.main)) {
            // Waits at most 1/60 s, so frames from the worker are picked up even when no input
            // event arrives.
            glfwWaitEventsTimeout(1.0 / 60.0);
            const WorkerReport report = worker.report();
            if (!report.fatal.empty()) {
                std::fprintf(stderr, "orvo-preview: %s\n", report.fatal.c_str());
                // A fatal report without a code falls back to kExitRenderFailure.
                exitCode = report.fatalCode ? report.fatalCode : render::kExitRenderFailure;
                break;
            }
            // A new frame is composited over the current background. The window is resized when
            // the render size changed, keeping the picture at 1:1.
            if (worker.takeFrame(&frame, &frameNumber)) {
                shownFrame = std::move(frame);
                texture.upload(composite(shownFrame, panel.background));
                if (shownFrame.width != viewWidth || shownFrame.height != viewHeight) {
                    viewWidth = shownFrame.width;
                    viewHeight = shownFrame.height;
                    windowSizeFor(viewWidth, viewHeight, &windowWidth, &windowHeight);
                    glfwSetWindowSize(windows.main, windowWidth, windowHeight);
                }
            } else if (panel.backgroundChanged && !shownFrame.empty()) {
                texture.upload(composite(shownFrame, panel.background));
            }
            panel.backgroundChanged = false;

            if (keys.pressed(windows.main, GLFW_KEY_ESCAPE)) glfwSetWindowShouldClose(windows.main, GLFW_TRUE);
            // Space, Right and R are skipped while an ImGui widget has keyboard focus.
            if (!ImGui::GetIO().WantCaptureKeyboard) {
                if (keys.pressed(windows.main, GLFW_KEY_SPACE)) {
                    panel.playing = !panel.playing;
                    worker.setPlaying(panel.playing);
                }
                if (keys.pressed(windows.main, GLFW_KEY_RIGHT)) worker.step();
                // report.ready is required because the parameter list comes from the report. The
                // panel's values are set to the defaults at once, so the controls match before the
                // worker republishes.
                if (keys.pressed(windows.main, GLFW_KEY_R) && report.ready) {
                    worker.resetParameters();
                    for (const host::ParameterInfo& p : report.info.parameters) panel.values[p.index] = p.defaultValue;
                }
            }
            if (keys.pressed(windows.main, GLFW_KEY_F12)) panel.screenshotRequested = true;

            int framebufferWidth = 0, framebufferHeight = 0;
            glfwGetFramebufferSize(windows.main, &framebufferWidth, &framebufferHeight);
            ImGui_ImplOpenGL3_NewFrame();
            ImGui_ImplGlfw_NewFrame();
            ImGui::NewFrame();
            const float height = ImGui::GetIO().DisplaySize.y;
            // The background draw list puts the picture under every ImGui window, at the top-left
            // and at its own size.
            if (texture.name())
                ImGui::GetBackgroundDrawList()->AddImage(
                    reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture.name())), ImVec2(0, 0),
                    ImVec2(static_cast<float>(viewWidth), static_cast<float>(viewHeight)));
            drawControlsPanel(worker, report, settings.effectFile, static_cast<float>(viewWidth), kPanelWidth, height,
                              &panel);
            drawEffectError(report, static_cast<float>(viewHeight), static_cast<float>(viewWidth),
                            height - static_cast<float>(viewHeight));
            ImGui::Render();
            // The framebuffer size is used because it can differ from the window size on scaled
            // displays.
            glViewport(0, 0, framebufferWidth, framebufferHeight);
            glClearColor(0.08f, 0.08f, 0.09f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
            ++uiFrames;

            if (panel.screenshotRequested) {
                panel.screenshotRequested = false;
                // Numbered from 1 within each run and written to the working folder. This runs
                // after drawing and before the swap, so the shot is this refresh.
                const std::string path = "orvo-preview-" + std::to_string(++screenshots) + ".png";
                panel.message = saveWindow(framebufferWidth, framebufferHeight, path, &error) ? "saved " + path : error;
            }
            // A scripted run ends with the window as it shows the last frame asked for.
            if (!options.screenshot.empty() && frameNumber >= options.after && uiFrames >= 3) {
                if (!saveWindow(framebufferWidth, framebufferHeight, options.screenshot, &error)) {
                    std::fprintf(stderr, "orvo-preview: %s\n", error.c_str());
                    exitCode = render::kExitBadInput;
                }
                break;
            }
            glfwSwapBuffers(windows.main);
        }
        // Stopped explicitly, before the texture and the other locals of this block go away.
        worker.stop();
    }
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    return exitCode;
}

}  // namespace

// Errors thrown anywhere below, including by option parsing, are printed once here. A ToolError
// keeps its own exit code; anything else becomes kExitRenderFailure.
int main(int argc, char** argv) {
    try {
        const Options options = parseOptions(argc, argv);
        if (options.help) {
            std::fputs(helpText().c_str(), stdout);
            return render::kExitOk;
        }
        if (options.version) {
            // --version also prints the module path that a run with the same options would load.
            std::printf("orvo-preview %s\nplugin module: %s\n", ORVO_VERSION,
                        render::toolPluginPath(options.effect, options.plugin).c_str());
            return render::kExitOk;
        }
        return run(options);
    } catch (const render::ToolError& error) {
        std::fprintf(stderr, "orvo-preview: %s\n", error.what());
        return error.code();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orvo-preview: %s\n", error.what());
        return render::kExitRenderFailure;
    }
}
