/*
 * Grades ISF files as ok, unsupported or failed by running them through their FFGL plugin. start
 * must succeed once before any check: it creates the context, loads the GL entry points, and
 * installs a ProgramCache listener that appends each driver log to a global log guarded by a
 * mutex. check drains that log before it builds the plugin, so firstError reads only the current
 * file's compile errors. Each frame feeds moving test pictures to the plugin, draws into a float
 * target, and scans that target for values that are not finite.
 */
#include "isf_check.h"

#include "isf_disk.h"
#include "quiet_stream.h"

#include "gl/program_cache.h"
#include "gl/render_target.h"
#include "host/plugin_host.h"
#include "isf/isf_glsl.h"
#include "isf/isf_plugin.h"

#include <GL/glew.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <sstream>

namespace orvo::fx {

namespace {

namespace fs = std::filesystem;

// A moving picture with a semi-transparent band: colour ramps, a disc that travels and a stripe
// pattern that scrolls, premultiplied as FFGL hosts hand pictures. `which` makes a second, other
// picture for a transition's end.
host::Image movingPicture(int width, int height, int frame, int which) {
    // Frames advance at 30 per second, so frame 30 gives t = 1 s, and the disc centre moves along
    // cos(2t) and sin(3t), shifted by `which`.
    host::Image image(width, height);
    const double t = frame / 30.0;
    const double cx = 0.5 + 0.3 * std::cos(t * 2.0 + which), cy = 0.5 + 0.25 * std::sin(t * 3.0 + which);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double u = (x + 0.5) / width, v = (y + 0.5) / height;
            const double stripes = 0.5 + 0.5 * std::sin((u * 24.0 + t * 4.0) + which * 1.3);
            double r = which ? 1.0 - u : u, g = which ? stripes : v, b = which ? v : 0.3 + 0.4 * stripes;
            const double dx = (u - cx) * width / height, dy = v - cy;
            // dx is scaled by the aspect, so the disc is round with a radius of about 0.141 of the
            // height (0.141 squared is 0.02).
            if (dx * dx + dy * dy < 0.02) r = g = b = 1.0;
            const double alpha = v > 0.85 ? 0.5 : 1.0;  // the top band half covered
            std::uint8_t* p = image.pixel(x, y);
            // Colours are premultiplied, so a white disc in the top band gives 128 in every
            // channel (lround(127.5)).
            p[0] = static_cast<std::uint8_t>(std::lround(255.0 * r * alpha));
            p[1] = static_cast<std::uint8_t>(std::lround(255.0 * g * alpha));
            p[2] = static_cast<std::uint8_t>(std::lround(255.0 * b * alpha));
            p[3] = static_cast<std::uint8_t>(std::lround(255.0 * alpha));
        }
    return image;
}

// Holds the driver logs from the failure listener until takeLog drains them; both take g_logMutex.
std::mutex g_logMutex;
std::string g_log;

// Swapping empties the log and hands back everything gathered since the last call.
std::string takeLog() {
    std::lock_guard<std::mutex> lock(g_logMutex);
    std::string text;
    text.swap(g_log);
    return text;
}

// The first line of a compile log that names an error, in the file's terms.
std::string firstError(const std::string& log, const std::string& fragmentFile, const std::string& vertexFile) {
    // Returns the first line that mentions "error" or "ERROR"; failing that, the first non-blank
    // line; failing that, a fixed phrase.
    std::istringstream lines(isf::describeCompileLog(log, fragmentFile, vertexFile));
    std::string line, first;
    while (std::getline(lines, line)) {
        if (line.find("error") != std::string::npos || line.find("ERROR") != std::string::npos) return line;
        if (first.empty() && line.find_first_not_of(" \t") != std::string::npos) first = line;
    }
    return first.empty() ? "it does not compile" : first;
}

std::string glErrorName(GLenum error) {
    char text[32];
    // For example, the value 1282 formats as "0x0502".
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(error));
    return text;
}

// Takes the result by value so the role already set is kept.
IsfCheckResult failed(IsfCheckResult result, std::string reason) {
    result.status = IsfStatus::Failed;
    result.reason = std::move(reason);
    return result;
}

// Where the first value that is not finite lies, or false when there is none.
bool findNonFinite(const RenderTarget& target, int* x, int* y) {
    // One RGBA float per channel: at 640x360 this is 921,600 floats.
    std::vector<float> pixels(static_cast<size_t>(target.width) * target.height * 4);
    GLint previous = 0;
    // The read framebuffer binding is saved and restored, so the plugin's own binding is left as
    // it was.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer);
    glReadPixels(0, 0, static_cast<GLsizei>(target.width), static_cast<GLsizei>(target.height), GL_RGBA, GL_FLOAT,
                 pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    for (size_t i = 0; i < pixels.size(); ++i)
        if (!std::isfinite(pixels[i])) {
            *x = static_cast<int>((i / 4) % target.width);
            *y = static_cast<int>((i / 4) / target.width);
            return true;
        }
    return false;
}

}  // namespace

const char* statusWord(IsfStatus status) {
    switch (status) {
        case IsfStatus::Ok: return "ok";
        case IsfStatus::Unsupported: return "unsupported";
        case IsfStatus::Failed: return "failed";
    }
    // Reached only by a value that is not one of the three enumerators.
    return "failed";
}

IsfChecker::IsfChecker() = default;
IsfChecker::~IsfChecker() = default;

bool IsfChecker::start(std::string* why) {
    if (!context_.create()) {
        *why = "no OpenGL 4.1 context: " + context_.error();
        return false;
    }
    if (!host::loadGLEntryPoints(why)) return false;
    // The listener collects every failed compile; check reads it back through takeLog.
    ProgramCache::instance().setFailureListener([](const diagnostics::ShaderFailure& failure) {
        std::lock_guard<std::mutex> lock(g_logMutex);
        g_log += failure.driverLog + "\n";
    });
    return true;
}

IsfCheckResult IsfChecker::check(const std::string& path, const IsfCheckOptions& options) {
    IsfCheckResult result;
    // Every check makes the context current again before any GL call.
    if (!context_.makeCurrent()) return failed(result, "the check's OpenGL context is lost");
    isf::IsfFile file;
    std::string why;
    if (!tools::readIsfFile(path, &file, &why)) return failed(result, why);
    // The role is set before the support test, so an unsupported line still shows it.
    result.role = isf::roleName(file.role);
    if (!file.supported()) {
        result.status = IsfStatus::Unsupported;
        result.reason = file.describeUnsupported();
        return result;
    }
    for (const auto& problem : file.problems)
        if (problem.severity == effect_header::HeaderProblem::Severity::Error) {
            std::string where = problem.position.line > 0 ? "line " + std::to_string(problem.position.line) + ": " : "";
            return failed(result, where + (problem.key.empty() ? "" : problem.key + ": ") + problem.message);
        }

    // Both streams stay silenced until check returns, and because they are declared before the
    // plugin they are destroyed after it.
    const QuietStream quietOutput(STDOUT_FILENO), quietErrors(STDERR_FILENO);
    // The previous file's logs and any pending GL errors are discarded, so what is read later
    // belongs to this file.
    takeLog();
    while (glGetError() != GL_NO_ERROR) {
    }
    // The timer starts before the plugin is made, so firstFrameSeconds covers building, compiling
    // and the first frame.
    const auto started = std::chrono::steady_clock::now();
    isf::IsfPlugin plugin(file);
    const ffgl::FFGLViewportStruct viewport{0, 0, static_cast<unsigned>(options.width),
                                            static_cast<unsigned>(options.height)};
    if (plugin.InitGL(&viewport) != ffgl::FF_SUCCESS) {
        plugin.DeInitGL();
        // Without a vertex file beside the ISF file, its own name stands for the vertex file as
        // well.
        const std::string vertexFile = tools::vertexFileBeside(path);
        return failed(result, firstError(takeLog(), fs::path(path).filename().string(),
                                         fs::path(vertexFile.empty() ? path : vertexFile).filename().string()));
    }
    // Every parameter starts at its default, as a host would set it.
    for (unsigned i = 0; i < plugin.GetNumParams(); ++i) plugin.SetFloatParameter(i, plugin.GetParam(i)->GetDefault());

    RenderTarget raw;
    host::InputTexture pictures[2];
    // pictures has room for two, but only the first count are created and updated.
    const unsigned count = isf::inputCountOf(file.role);
    // A float format keeps NaN and infinity, so findNonFinite can see them.
    bool ready = raw.Allocate(static_cast<unsigned>(options.width), static_cast<unsigned>(options.height), GL_RGBA32F);
    for (unsigned i = 0; i < count; ++i)
        ready = ready && pictures[i].create(movingPicture(options.width, options.height, 0, static_cast<int>(i)));
    // Every return after this point goes through finish, which detaches the target and releases
    // the plugin, the target and the pictures.
    auto finish = [&](IsfCheckResult out) {
        plugin.setRawOutput(nullptr);
        plugin.DeInitGL();
        raw.Release();
        for (auto& p : pictures) p.release();
        return out;
    };
    if (!ready) return finish(failed(result, "cannot make the test pictures' textures"));
    plugin.setRawOutput(&raw);

    for (int frame = 0; frame < options.frames; ++frame) {
        // Frame 0 uses the pictures as they were created, and each later frame redraws them.
        for (unsigned i = 0; i < count && frame > 0; ++i)
            pictures[i].update(movingPicture(options.width, options.height, frame, static_cast<int>(i)));
        // Both records are built even when fewer inputs are used; the plugin is given only count
        // of them.
        ffgl::FFGLTextureStruct records[2] = {pictures[0].record(), pictures[1].record()};
        ffgl::FFGLTextureStruct* list[2] = {&records[0], &records[1]};
        ffgl::ProcessOpenGLStruct process{};
        process.numInputTextures = count;
        process.inputTextures = count ? list : nullptr;
        plugin.SetTime(frame / 30.0);
        if (plugin.ProcessOpenGL(&process) != ffgl::FF_SUCCESS)
            return finish(failed(result, "frame " + std::to_string(frame + 1) + " was refused"));
        if (const GLenum error = glGetError(); error != GL_NO_ERROR)
            return finish(failed(result, "GL error " + glErrorName(error) + " in frame " + std::to_string(frame + 1)));
        if (frame == 0) {
            // glFinish waits for the GPU, so the first frame's time includes its drawing.
            glFinish();
            const auto elapsed = std::chrono::steady_clock::now() - started;
            result.firstFrameSeconds = std::chrono::duration<double>(elapsed).count();
        }
        int x = 0, y = 0;
        // Every frame is scanned, and the first bad pixel ends the check.
        if (findNonFinite(raw, &x, &y))
            return finish(failed(result, "a value that is not finite at (" + std::to_string(x) + ", " +
                                             std::to_string(y) + ") in frame " + std::to_string(frame + 1)));
    }
    result.status = IsfStatus::Ok;
    return finish(result);
}

}  // namespace orvo::fx
