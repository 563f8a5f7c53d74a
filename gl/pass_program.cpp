#include "gl/pass_program.h"

#include "gl/unit_textures.h"
#include "platform/platform.h"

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

// The innermost open KnownFramebufferBindings of each GL context that has one: a frame's
// bindings belong to the context it draws in, and a host may draw another context's frame in
// between (on its thread, one at a time).
struct ContextBindings {
    platform::ContextHandle context;
    const KnownFramebufferBindings* innermost;
};
std::vector<ContextBindings>& openBindings() {
    static std::vector<ContextBindings> open;
    return open;
}

const KnownFramebufferBindings* innermostFor(platform::ContextHandle context) {
    for (const ContextBindings& c : openBindings())
        if (c.context == context) return c.innermost;
    return nullptr;
}

void setInnermost(platform::ContextHandle context, const KnownFramebufferBindings* bindings) {
    std::vector<ContextBindings>& open = openBindings();
    for (auto it = open.begin(); it != open.end(); ++it) {
        if (it->context != context) continue;
        if (bindings)
            it->innermost = bindings;
        else
            open.erase(it);
        return;
    }
    if (bindings) open.push_back({context, bindings});
}

}  // namespace

KnownFramebufferBindings::KnownFramebufferBindings(GLint draw, GLint read)
    : draw_(draw), read_(read), context_(platform::currentGLContext()), outer_(innermostFor(context_)) {
    setInnermost(context_, this);
}

KnownFramebufferBindings::~KnownFramebufferBindings() { setInnermost(context_, outer_); }

namespace detail {

void currentFramebuffers(GLint* draw, GLint* read) {
    const KnownFramebufferBindings* known = innermostFor(platform::currentGLContext());
#if defined(NDEBUG)
    if (known) {
        *draw = known->draw();
        *read = known->read();
        return;
    }
#endif
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, read);
    // Debug builds still ask, and check that the frame's bindings are what a pass finds.
    assert(!known || (*draw == known->draw() && *read == known->read()));
}

namespace {
// Samplers of one pass, the most any framework pass declares and then some.
constexpr std::size_t kMaxPassSamplers = 16;
}  // namespace

void bindSamplers(PassProgram& program, PassTextures textures) {
    const std::vector<SamplerUnit>& samplers = program.pass()->samplers;
    assert(samplers.size() <= kMaxPassSamplers);
    UnitTexture list[kMaxPassSamplers];
    std::size_t count = 0;
    for (const SamplerUnit& s : samplers) {
        if (count == kMaxPassSamplers) break;
        GLuint texture = 0;
        for (const PassTexture& t : textures)
            if (s.name == t.sampler) texture = t.texture;
        list[count++] = {s.name.c_str(), s.unit, texture};
    }
    bindUnitTextures(program.shader(), list, count);
}

void unbindSamplers(const PassProgram& program) {
    const std::vector<SamplerUnit>& samplers = program.pass()->samplers;
    UnitTexture list[kMaxPassSamplers];
    std::size_t count = 0;
    for (const SamplerUnit& s : samplers)
        if (count < kMaxPassSamplers) list[count++] = {nullptr, s.unit, 0};
    unbindUnitTextures(list, count);
}

}  // namespace detail

}  // namespace orvo
