#include "pipeline/pass_program.h"

#include "framework/program_cache.h"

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

PassProgram::~PassProgram() { assert(program_ == 0 && "pass program destroyed while held"); }

bool PassProgram::compile(const char* fragment) {
    release();
    program_ = ProgramCache::instance().acquire(ProgramSources{kPassVertexShader, fragment, {}, {}});
    return program_ != 0;
}

void PassProgram::release() {
    if (program_) ProgramCache::instance().release(program_);
    program_ = 0;
    locations_.clear();
}

GLint PassProgram::location(const char* name) {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    const GLint l = program_ ? glGetUniformLocation(program_, name) : -1;
    locations_.emplace(name, l);
    return l;
}

void PassProgram::set(const char* name, float v) {
    if (GLint l = location(name); l >= 0) glUniform1f(l, v);
}
void PassProgram::set(const char* name, float x, float y) {
    if (GLint l = location(name); l >= 0) glUniform2f(l, x, y);
}
void PassProgram::set(const char* name, float x, float y, float z, float w) {
    if (GLint l = location(name); l >= 0) glUniform4f(l, x, y, z, w);
}
void PassProgram::setInt(const char* name, int v) {
    if (GLint l = location(name); l >= 0) glUniform1i(l, v);
}

namespace detail {

void bindSamplers(PassProgram& program, std::initializer_list<PassSampler> samplers) {
    for (const PassSampler& s : samplers) {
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
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace detail

}  // namespace orvo
