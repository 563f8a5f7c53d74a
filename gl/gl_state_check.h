// The host's GL state that a frame may touch, captured so it can be compared before and after.
// Debug builds check it at the plugin boundary; tests compare it from the host side.
#pragma once

#include <GL/glew.h>

#include <string>

namespace orvo {

struct GLStateSnapshot {
    GLint drawFramebuffer = 0;
    GLint readFramebuffer = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    GLint program = 0;
    GLint activeTexture = 0;
    GLint textures[16] = {};  // 2D texture on units 0..15
    GLint samplers[16] = {};  // sampler object on units 0..15
    GLfloat clearColor[4] = {0, 0, 0, 0};
    GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLboolean blend = GL_FALSE;
    GLboolean depthTest = GL_FALSE;
    GLboolean stencilTest = GL_FALSE;
    GLboolean scissorTest = GL_FALSE;
    GLboolean cullFace = GL_FALSE;
    GLint frontFace = GL_CCW;
    GLboolean framebufferSrgb = GL_FALSE;
    GLint vertexArray = 0;

    static GLStateSnapshot capture();
    // "" when equal, else the first difference in words.
    std::string differenceFrom(const GLStateSnapshot& before) const;
};

#if !defined(NDEBUG)
// Asserts at scope exit that the state is what it was at scope entry.
class GLStateGuard {
public:
    GLStateGuard() : before_(GLStateSnapshot::capture()) {}
    ~GLStateGuard();

private:
    GLStateSnapshot before_;
};
#define ORVO_GL_STATE_GUARD(name) ::orvo::GLStateGuard name
#else
#define ORVO_GL_STATE_GUARD(name) ((void)0)
#endif

}  // namespace orvo
