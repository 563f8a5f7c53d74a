// Framework pass programs and the protocol for drawing one pass: bind the destination, set the
// viewport to its size, bind samplers and uniforms, draw the quad, then unbind the samplers and
// the program and go back to the frame's framebuffers. The viewport stays the pass's: every draw
// sets its own, and the host gets its viewport back when the frame ends (ScopedFrameState).
#pragma once

#include "diagnostics/shader_failure.h"
#include "gl/screen_quad.h"
#include "gl/shader.h"
#include "gl/gl_debug.h"
#include "gl/pass_descriptor.h"
#include "gl/render_target.h"

#include <GL/glew.h>

#include <array>
#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace orvo {

// Every framework pass uses this vertex stage: uv runs 0..1 across the destination.
extern const char* const kPassVertexShader;
// The pass vertex stage as a descriptor's vertex chunks.
std::vector<ShaderChunk> passVertexChunks();

// A framework pass program: compiled from its descriptor through the program cache, with the
// uniform-location cache of the kit's shader.
class PassProgram {
public:
    bool compile(PassDescriptorRef pass) { return shader_.Compile(std::move(pass)); }
    void release() { shader_.FreeGLResources(); }
    bool ready() const { return shader_.IsReady(); }
    GLuint id() const { return shader_.GetGLID(); }
    // The pass it was compiled from; null before the first compile.
    const PassDescriptor* pass() const { return shader_.Pass(); }

    GLint location(const char* name) { return shader_.FindUniform(name); }
    void set(const char* name, float v) { shader_.Set(name, v); }
    void set(const char* name, float x, float y) { shader_.Set(name, x, y); }
    void set(const char* name, float x, float y, float z, float w) { shader_.Set(name, x, y, z, w); }
    void setInt(const char* name, int v) { shader_.SetInt(name, v); }
    // The program with its location caches, for the kit's parameter uniforms.
    ffglex::FFGLShader& shader() { return shader_; }

private:
    ffglex::FFGLShader shader_;
};

// A texture for the sampler of that name; the pass's descriptor says on which unit.
struct PassTexture {
    const char* sampler;
    GLuint texture;
};
// The textures of one draw. Every sampler the pass declares gets the texture given under its name,
// or none (0); a texture for a sampler the pass does not declare is not bound, so one set of
// inputs can serve a family of programs that each read part of it. A braced list or an array
// that outlives the draw.
class PassTextures {
public:
    PassTextures(std::initializer_list<PassTexture> list) : list_(list) {}
    template <std::size_t N>
    PassTextures(const std::array<PassTexture, N>& array) : array_(array.data()), arrayEnd_(array.data() + N) {}
    const PassTexture* begin() const { return array_ ? array_ : list_.begin(); }
    const PassTexture* end() const { return array_ ? arrayEnd_ : list_.end(); }

private:
    std::initializer_list<PassTexture> list_;
    const PassTexture* array_ = nullptr;
    const PassTexture* arrayEnd_ = nullptr;
};

// Draws one pass into destination with program: a render target, or a multi-target framebuffer
// for a pass with several colour outputs (anything with a framebuffer, a width and a height).
// The textures go on their samplers' units (PassTextures). setUniforms runs with the program
// current, after the samplers are bound. file and line name
// the caller: debug builds draw the pass inside a debug group named after the caller's file and
// check for a GL error after the draw. A destination without a framebuffer is a caller's bug
// (binding 0 would draw into the host's window): it asserts in debug builds and the pass fails,
// drawing nothing, in release builds.
template <typename Destination, typename SetUniforms>
bool drawPass(const Destination& destination, PassProgram& program, PassTextures textures,
              const ffglex::FFGLScreenQuad& quad, SetUniforms&& setUniforms, const char* file = __builtin_FILE(),
              int line = __builtin_LINE());

// The same protocol into whatever framebuffer is bound, with the viewport given.
template <typename SetUniforms>
void drawPassToBound(const GLint viewport[4], PassProgram& program, PassTextures textures,
                     const ffglex::FFGLScreenQuad& quad, SetUniforms&& setUniforms, const char* file = __builtin_FILE(),
                     int line = __builtin_LINE());

// The same protocol, drawing the quad `instances` times (for a vertex stage that places each).
template <typename SetUniforms>
void drawInstancedPassToBound(const GLint viewport[4], PassProgram& program, PassTextures textures,
                              const ffglex::FFGLScreenQuad& quad, GLsizei instances, SetUniforms&& setUniforms,
                              const char* file = __builtin_FILE(), int line = __builtin_LINE());

// Between the passes of a frame the bound framebuffers are always the host's, read at the start
// of the frame. While this is open, a pass in the same GL context restores those bindings
// without asking the driver for them (a query can stall a threaded driver); elsewhere, as in
// tests that draw one pass or in another context, it asks. Each context keeps its own.
class KnownFramebufferBindings {
public:
    KnownFramebufferBindings(GLint draw, GLint read);
    ~KnownFramebufferBindings();
    KnownFramebufferBindings(const KnownFramebufferBindings&) = delete;
    KnownFramebufferBindings& operator=(const KnownFramebufferBindings&) = delete;

    GLint draw() const { return draw_; }
    GLint read() const { return read_; }

private:
    GLint draw_;
    GLint read_;
    const void* context_;  // the GL context current when it opened
    const KnownFramebufferBindings* outer_;
};

namespace detail {
void bindSamplers(PassProgram& program, PassTextures textures);
void unbindSamplers(const PassProgram& program);
// The draw and read framebuffer bindings a pass returns to: the frame's, or asked of the driver.
void currentFramebuffers(GLint* draw, GLint* read);
}  // namespace detail

namespace detail {
template <typename SetUniforms, typename Draw>
void drawWithProgram(const GLint viewport[4], PassProgram& program, PassTextures textures,
                     SetUniforms&& setUniforms, Draw&& draw, const char* file, int line) {
#if !defined(NDEBUG)
    const ScopedDebugGroup group(passNameOf(file));
#endif
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glUseProgram(program.id());
    bindSamplers(program, textures);
    setUniforms(program);
    draw();
    ORVO_CHECK_PASS(passNameOf(file).c_str(), file, line);
    unbindSamplers(program);
    glUseProgram(0);
}
}  // namespace detail

template <typename SetUniforms>
void drawPassToBound(const GLint viewport[4], PassProgram& program, PassTextures textures,
                     const ffglex::FFGLScreenQuad& quad, SetUniforms&& setUniforms, const char* file, int line) {
    detail::drawWithProgram(viewport, program, textures, setUniforms, [&] { quad.Draw(); }, file, line);
}

template <typename SetUniforms>
void drawInstancedPassToBound(const GLint viewport[4], PassProgram& program, PassTextures textures,
                              const ffglex::FFGLScreenQuad& quad, GLsizei instances, SetUniforms&& setUniforms,
                              const char* file, int line) {
    detail::drawWithProgram(viewport, program, textures, setUniforms, [&] { quad.DrawInstanced(instances); }, file,
                            line);
}

template <typename Destination, typename SetUniforms>
bool drawPass(const Destination& destination, PassProgram& program, PassTextures textures,
              const ffglex::FFGLScreenQuad& quad, SetUniforms&& setUniforms, const char* file, int line) {
    assert(destination.framebuffer != 0 && "pass drawn into a released render target");
    if (destination.framebuffer == 0) return false;
    GLint previousDraw = 0, previousRead = 0;
    detail::currentFramebuffers(&previousDraw, &previousRead);
    glBindFramebuffer(GL_FRAMEBUFFER, destination.framebuffer);
    const GLint viewport[4] = {0, 0, static_cast<GLint>(destination.width), static_cast<GLint>(destination.height)};
    drawPassToBound(viewport, program, textures, quad, setUniforms, file, line);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    return true;
}

}  // namespace orvo
