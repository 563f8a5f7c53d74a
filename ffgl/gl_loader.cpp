#include "ffgl/gl_loader.h"

#include "platform/platform.h"

#include <GL/glew.h>

namespace orvo {

namespace {
enum class State { NotTried, Loaded, Failed };
State g_state = State::NotTried;
}  // namespace

bool ensureGLEntryPoints() {
    if (g_state == State::NotTried) {
        if (!platform::currentGLContext()) return false;
        glewExperimental = GL_TRUE;
        const GLenum result = glewInit();
#if defined(_WIN32)
        const bool loaded = result == GLEW_OK;
#else
        // Debian's GLEW is built for GLX; under an EGL context it reports "no GLX display" (4)
        // after loading every entry point.
        const bool loaded = result == GLEW_OK || (result == 4 && GLEW_VERSION_4_1);
#endif
        g_state = loaded ? State::Loaded : State::Failed;
    }
    return g_state == State::Loaded;
}

}  // namespace orvo
