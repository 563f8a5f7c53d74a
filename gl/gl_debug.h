// Debug-build help for finding a faulty draw: a GL error check after every pass draw that names
// the pass and the line that drew it, and KHR_debug groups that give the stages and passes their
// names in a GPU capture (RenderDoc, Nsight). Release builds compile the call sites out.
#pragma once

#include <GL/glew.h>

#include <string>

namespace orvo {

// Reads every pending GL error; when there is one, writes "GL error <names> after pass <pass>
// (<file>:<line>)" to the standard error stream and returns that text; "" when there is none.
std::string checkGLErrorAfter(const char* pass, const char* file, int line);

// The pass a unit file draws: its name without folders and extension ("mask_field").
std::string passNameOf(const char* file);

// A KHR_debug group for its lifetime, where the context has the extension; nothing elsewhere.
class ScopedDebugGroup {
public:
    explicit ScopedDebugGroup(const char* name);
    explicit ScopedDebugGroup(const std::string& name) : ScopedDebugGroup(name.c_str()) {}
    ~ScopedDebugGroup();
    ScopedDebugGroup(const ScopedDebugGroup&) = delete;
    ScopedDebugGroup& operator=(const ScopedDebugGroup&) = delete;

private:
    bool pushed_ = false;
};

// Whether the current context takes debug groups.
bool debugGroupsAvailable();

}  // namespace orvo

#if !defined(NDEBUG)
#include <cassert>
// Reading the error clears it, so a caller further out would never see it: stop here instead.
#define ORVO_CHECK_PASS(pass, file, line) \
    assert(::orvo::checkGLErrorAfter((pass), (file), (line)).empty() && "GL error after a pass draw")
#else
#define ORVO_CHECK_PASS(pass, file, line) ((void)0)
#endif
