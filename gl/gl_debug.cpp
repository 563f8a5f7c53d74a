/*
 * Implements the debug helpers: draining pending GL errors into one message that names the pass
 * and the source line, cutting a source path down to a pass name, and pushing and popping
 * KHR_debug groups only when the extension and its entry points are loaded. ScopedDebugGroup
 * records whether it pushed, so its destructor pops only a group it opened itself.
 */
#include "gl/gl_debug.h"

#include <cstdio>

namespace orvo {

namespace {

const char* errorName(GLenum error) {
    switch (error) {
        case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
        case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
        default: return "unknown GL error";
    }
}

// A context without a current GL context answers every glGetError with an error: stop there.
constexpr int kMostErrorsRead = 16;

}  // namespace

std::string passNameOf(const char* file) {
    std::string name = file ? file : "";
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

std::string checkGLErrorAfter(const char* pass, const char* file, int line) {
    std::string errors;
    // Error names are joined with ", " in the order glGetError returns them.
    for (int i = 0; i < kMostErrorsRead; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR) break;
        if (!errors.empty()) errors += ", ";
        errors += errorName(error);
    }
    // No error gives an empty string, which ORVO_CHECK_PASS takes as success.
    if (errors.empty()) return {};
    const std::string message = "GL error " + errors + " after pass " + (pass ? pass : "?") + " (" +
                                (file ? file : "?") + ":" + std::to_string(line) + ")";
    std::fprintf(stderr, "%s\n", message.c_str());
    return message;
}

// The extension flag and both loaded function pointers are checked, since any of them can be
// absent.
bool debugGroupsAvailable() { return GLEW_KHR_debug && glPushDebugGroup && glPopDebugGroup; }

ScopedDebugGroup::ScopedDebugGroup(const char* name) {
    // A null name pushes nothing, and pushed_ stays false so the destructor pops nothing.
    if (!name || !debugGroupsAvailable()) return;
    glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, 0, -1, name);
    pushed_ = true;
}

ScopedDebugGroup::~ScopedDebugGroup() {
    if (pushed_) glPopDebugGroup();
}

}  // namespace orvo
