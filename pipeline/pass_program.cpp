/*
 * Holds the vertex stage that every framework pass shares, which passes position through and hands
 * uv on. Also holds the sampler helpers that drawPassToBound calls around each draw.
 */
#include "pipeline/pass_program.h"

#include <cassert>
#include <iterator>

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

namespace detail {

void bindSamplers(PassProgram& program, std::initializer_list<PassSampler> samplers) {
    for (const PassSampler& s : samplers) {
        // The unit must be active before the bind, because glBindTexture binds to the active unit.
        glActiveTexture(GL_TEXTURE0 + s.unit);
        glBindTexture(GL_TEXTURE_2D, s.texture);
        program.setInt(s.name, static_cast<int>(s.unit));
    }
}

void unbindSamplers(std::initializer_list<PassSampler> samplers) {
    for (auto it = std::rbegin(samplers); it != std::rend(samplers); ++it) {
        glActiveTexture(GL_TEXTURE0 + it->unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // Unit 0 is left active for code that binds without choosing a unit.
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace detail

}  // namespace orvo
