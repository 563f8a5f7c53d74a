// Framework pass programs and the protocol for drawing one pass: bind the destination, set the
// viewport to its size, bind samplers and uniforms, draw the quad, then unwind everything.
#pragma once

#include "ffgl/screen_quad.h"
#include "pipeline/render_target.h"

#include <GL/glew.h>

#include <initializer_list>
#include <string>
#include <unordered_map>

namespace orvo {

// Every framework pass uses this vertex stage: uv runs 0..1 across the destination.
extern const char* const kPassVertexShader;

class PassProgram {
public:
    PassProgram() = default;
    ~PassProgram();
    PassProgram(const PassProgram&) = delete;
    PassProgram& operator=(const PassProgram&) = delete;

    // Compiles the fragment text against the pass vertex stage, through the program cache.
    bool compile(const char* fragment);
    void release();
    bool ready() const { return program_ != 0; }
    GLuint id() const { return program_; }

    GLint location(const char* name);
    void set(const char* name, float v);
    void set(const char* name, float x, float y);
    void set(const char* name, float x, float y, float z, float w);
    void setInt(const char* name, int v);

private:
    GLuint program_ = 0;
    std::unordered_map<std::string, GLint> locations_;
};

struct PassSampler {
    const char* name;
    GLuint unit;
    GLuint texture;
};

// Draws one pass into destination (a render target) with program. setUniforms runs with the
// program current, after the samplers are bound.
template <typename SetUniforms>
void drawPass(const RenderTarget& destination, PassProgram& program, std::initializer_list<PassSampler> samplers,
              const ffglex::FFGLScreenQuad& quad, SetUniforms&& setUniforms);

// The same protocol into whatever framebuffer is bound, with the viewport given.
template <typename SetUniforms>
void drawPassToBound(const GLint viewport[4], PassProgram& program, std::initializer_list<PassSampler> samplers,
                     const ffglex::FFGLScreenQuad& quad, SetUniforms&& setUniforms);

namespace detail {
void bindSamplers(PassProgram& program, std::initializer_list<PassSampler> samplers);
void unbindSamplers(std::initializer_list<PassSampler> samplers);
}  // namespace detail

template <typename SetUniforms>
void drawPassToBound(const GLint viewport[4], PassProgram& program, std::initializer_list<PassSampler> samplers,
                     const ffglex::FFGLScreenQuad& quad, SetUniforms&& setUniforms) {
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glUseProgram(program.id());
    detail::bindSamplers(program, samplers);
    setUniforms(program);
    quad.Draw();
    detail::unbindSamplers(samplers);
    glUseProgram(0);
}

template <typename SetUniforms>
void drawPass(const RenderTarget& destination, PassProgram& program, std::initializer_list<PassSampler> samplers,
              const ffglex::FFGLScreenQuad& quad, SetUniforms&& setUniforms) {
    GLint previousDraw = 0, previousRead = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glBindFramebuffer(GL_FRAMEBUFFER, destination.framebuffer);
    const GLint viewport[4] = {0, 0, static_cast<GLint>(destination.width), static_cast<GLint>(destination.height)};
    drawPassToBound(viewport, program, samplers, quad, setUniforms);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
}

}  // namespace orvo
