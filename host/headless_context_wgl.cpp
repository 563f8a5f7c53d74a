// WGL context on a hidden window (see wgl_window.h). A legacy context is made first only to look
// up wglCreateContextAttribsARB, which then gives the 4.1 core context.
#if defined(_WIN32)

#include "host/headless_context.h"
#include "host/wgl_window.h"

#include <GL/glew.h>
#include <windows.h>

#include <mutex>

namespace orvo::host {

namespace {

// From WGL_ARB_create_context and WGL_ARB_create_context_profile.
constexpr int kContextMajorVersion = 0x2091;
constexpr int kContextMinorVersion = 0x2092;
constexpr int kContextProfileMask = 0x9126;
constexpr int kContextCoreProfileBit = 0x0001;
using CreateContextAttribsFn = HGLRC(WINAPI*)(HDC, HGLRC, const int*);

std::string lastError(const char* call) { return std::string(call) + " failed with error " + std::to_string(GetLastError()); }

HWND window(void* display) { return static_cast<HWND>(display); }

// The entry point needs some context current to be looked up: a throw-away legacy one.
CreateContextAttribsFn lookUpCreateContextAttribs(HDC dc, std::string* error) {
    HGLRC legacy = wglCreateContext(dc);
    if (!legacy) {
        *error = lastError("wglCreateContext");
        return nullptr;
    }
    CreateContextAttribsFn create = nullptr;
    if (wglMakeCurrent(dc, legacy))
        create = reinterpret_cast<CreateContextAttribsFn>(
            reinterpret_cast<void*>(wglGetProcAddress("wglCreateContextAttribsARB")));
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(legacy);
    if (!create) *error = "the driver has no wglCreateContextAttribsARB";
    return create;
}

}  // namespace

HeadlessContext::~HeadlessContext() { destroy(); }

// Destroys any earlier window and context first, so calling create() twice leaves only the new
// pair; each failure after the window exists calls destroy() so nothing is left behind, and error_
// holds the reason.
bool HeadlessContext::create() {
    destroy();
    HWND hidden = createGLWindow(&error_);
    if (!hidden) return false;
    // Stored before the later steps so that destroy() on any later failure also removes the
    // window.
    display_ = hidden;
    HDC dc = GetDC(hidden);
    CreateContextAttribsFn createContextAttribs = lookUpCreateContextAttribs(dc, &error_);
    if (!createContextAttribs) {
        destroy();
        return false;
    }
    // Attribute list of key/value pairs ended by a 0: version 4.1, core profile.
    const int attributes[] = {kContextMajorVersion, 4, kContextMinorVersion, 1,
                              kContextProfileMask, kContextCoreProfileBit, 0};
    // A null share context means this context shares no objects with any other.
    HGLRC context = createContextAttribs(dc, nullptr, attributes);
    if (!context) {
        error_ = lastError("wglCreateContextAttribsARB for OpenGL 4.1 core");
        destroy();
        return false;
    }
    context_ = context;
    if (!makeCurrent()) {
        destroy();
        return false;
    }
    // A GLEW failure returns false but keeps the context alive and current.
    return loadGLEntryPoints(&error_);
}

bool HeadlessContext::makeCurrent() {
    if (!context_) return false;
    if (!wglMakeCurrent(GetDC(window(display_)), static_cast<HGLRC>(context_))) {
        error_ = lastError("wglMakeCurrent");
        return false;
    }
    return true;
}

void HeadlessContext::releaseCurrent() { wglMakeCurrent(nullptr, nullptr); }

void HeadlessContext::destroy() {
    if (context_) {
        // Releases only when this context is current on the calling thread, since deleting it
        // while current elsewhere is not undone here.
        if (wglGetCurrentContext() == context_) releaseCurrent();
        wglDeleteContext(static_cast<HGLRC>(context_));
        context_ = nullptr;
    }
    if (display_) {
        DestroyWindow(window(display_));  // also frees its own device context
        display_ = nullptr;
    }
}

bool loadGLEntryPoints(std::string* error) {
    // Shared by every context in the process: glewInit runs once, in whichever context first gets
    // here, and later calls only report that first result.
    static GLenum result = 0;
    static std::once_flag once;
    std::call_once(once, [] {
        // GLEW needs this flag to load entry points under a core profile.
        glewExperimental = GL_TRUE;
        result = glewInit();
    });
    if (result != GLEW_OK && error) *error = "glewInit failed with code " + std::to_string(result);
    return result == GLEW_OK;
}

}  // namespace orvo::host

#endif
