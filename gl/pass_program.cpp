#include "gl/pass_program.h"

#include <cassert>

namespace orvo {

const char* const kPassVertexShader = R"(#version 410 core
layout(location = 0) in vec4 vPosition;
layout(location = 1) in vec2 vUV;
out vec2 uv;
void main()
{
    gl_Position = vPosition;
    uv = vUV;
}
)";

std::vector<ShaderChunk> passVertexChunks() { return {{"pass vertex stage", kPassVertexShader}}; }

namespace {
// The innermost open KnownFramebufferBindings. Frames run on the host's GL thread only.
const KnownFramebufferBindings* g_known = nullptr;
}  // namespace

KnownFramebufferBindings::KnownFramebufferBindings(GLint draw, GLint read)
    : draw_(draw), read_(read), outer_(g_known) {
    g_known = this;
}

KnownFramebufferBindings::~KnownFramebufferBindings() { g_known = outer_; }

namespace detail {

void currentFramebuffers(GLint* draw, GLint* read) {
#if defined(NDEBUG)
    if (g_known) {
        *draw = g_known->draw();
        *read = g_known->read();
        return;
    }
#endif
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, read);
    // Debug builds still ask, and check that the frame's bindings are what a pass finds.
    assert(!g_known || (*draw == g_known->draw() && *read == g_known->read()));
}

void bindSamplers(PassProgram& program, PassTextures textures) {
    for (const SamplerUnit& s : program.pass()->samplers) {
        GLuint texture = 0;
        for (const PassTexture& t : textures)
            if (s.name == t.sampler) texture = t.texture;
        glActiveTexture(GL_TEXTURE0 + s.unit);
        glBindTexture(GL_TEXTURE_2D, texture);
        program.setInt(s.name.c_str(), static_cast<int>(s.unit));
    }
}

void unbindSamplers(const PassProgram& program) {
    const std::vector<SamplerUnit>& samplers = program.pass()->samplers;
    for (auto it = samplers.rbegin(); it != samplers.rend(); ++it) {
        glActiveTexture(GL_TEXTURE0 + it->unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace detail

}  // namespace orvo
