// EGL surfaceless context on Mesa: no X server, no DISPLAY.
#if !defined(_WIN32)

#include "host/headless_context.h"

#include <GL/glew.h>
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <mutex>

namespace orvo::host {

namespace {

EGLDisplay surfacelessDisplay(std::string* error) {
    // Made once per process: call_once makes concurrent first calls wait, and a failed attempt is
    // not retried, so every later call also gets EGL_NO_DISPLAY.
    static EGLDisplay display = EGL_NO_DISPLAY;
    static std::once_flag once;
    std::call_once(once, [] {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) return;
        // eglGetPlatformDisplayEXT is an extension looked up at run time; when it is missing, the
        // display stays unset.
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d == EGL_NO_DISPLAY) return;
        EGLint major = 0, minor = 0;
        if (!eglInitialize(d, &major, &minor)) return;
        display = d;
    });
    if (display == EGL_NO_DISPLAY && error) *error = "no EGL surfaceless display (is Mesa's EGL installed?)";
    return display;
}

}  // namespace

HeadlessContext::~HeadlessContext() { destroy(); }

bool HeadlessContext::create() {
    EGLDisplay display = surfacelessDisplay(&error_);
    if (display == EGL_NO_DISPLAY) return false;
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error_ = "eglBindAPI(EGL_OPENGL_API) failed";
        return false;
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 1,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    // With no surface there is no framebuffer configuration to match, so none is given; the
    // attributes ask for a 4.1 core profile.
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        error_ = "eglCreateContext for OpenGL 4.1 core failed";
        return false;
    }
    // Stored only once the context exists, so destroy and releaseCurrent act only on a created
    // pair.
    display_ = display;
    context_ = context;
    if (!makeCurrent()) {
        // Deleting the new context leaves valid() false after a failed create.
        destroy();
        return false;
    }
    // GLEW needs a current context, so the entry points are loaded last.
    return loadGLEntryPoints(&error_);
}

bool HeadlessContext::makeCurrent() {
    if (!context_) return false;
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context_))) {
        error_ = "eglMakeCurrent failed";
        return false;
    }
    return true;
}

void HeadlessContext::releaseCurrent() {
    // EGL_NO_CONTEXT releases whatever context this thread has current on the display.
    if (display_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void HeadlessContext::destroy() {
    if (!context_) return;
    // Released first when current on this thread, so the deleted context is not left bound to it.
    if (eglGetCurrentContext() == context_) releaseCurrent();
    eglDestroyContext(display_, static_cast<EGLContext>(context_));
    context_ = nullptr;
    // The display stays initialised for the process: terminating it would unload the driver,
    // which sanitizers then report as leaks of its own.
}

bool loadGLEntryPoints(std::string* error) {
    // glewInit runs once per process; its code is kept so every later call reports the same
    // outcome.
    static GLenum result = 0;
    static std::once_flag once;
    std::call_once(once, [] {
        // Set before the only glewInit, since without it GLEW may skip entry points of a core
        // profile.
        glewExperimental = GL_TRUE;
        result = glewInit();
    });
    // Debian's GLEW is built for GLX: under EGL it reports "no GLX display" (4) although every
    // entry point has been loaded.
    const bool loaded = result == GLEW_OK || (result == 4 && GLEW_VERSION_4_1);
    if (!loaded && error) *error = "glewInit failed with code " + std::to_string(result);
    return loaded;
}

}  // namespace orvo::host

#endif
