#include "gl/shader.h"

#include "platform/platform.h"

#include <cassert>
#include <cstdio>

namespace ffglex {

FFGLShader::~FFGLShader() {
    // GL names go at GL de-initialisation, with the context current; a program still held here
    // means a release was skipped.
    assert(program_ == 0 && "FFGLShader destroyed with its program still held");
}

bool FFGLShader::Compile(const std::string& vertex, const std::string& fragment,
                         const orvo::diagnostics::LineDescriber& describeFragmentLine) {
    FreeGLResources();
    orvo::diagnostics::ShaderFailure failure;
    program_ = orvo::ProgramCache::instance().acquire(orvo::ProgramSources{vertex, fragment, {}, {}},
                                                      describeFragmentLine, &failure);
    if (program_) return true;
    // The kit's report: the stage, the driver's log and where its lines came from, to the
    // debugger output and standard output.
    const std::string text = orvo::diagnostics::logText(failure);
    orvo::platform::debugOutput(text.c_str());
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    return false;
}

void FFGLShader::FreeGLResources() {
    if (program_) orvo::ProgramCache::instance().release(program_);
    program_ = 0;
    locations_.clear();
    parameterLocations_.clear();
}

GLint FFGLShader::FindUniform(const char* name) {
    if (!program_) return -1;
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    GLint location = glGetUniformLocation(program_, name);
    locations_.emplace(name, location);
    return location;
}

void FFGLShader::Set(const char* name, float v) {
    GLint l = FindUniform(name);
    if (l >= 0) glUniform1f(l, v);
}

void FFGLShader::Set(const char* name, float x, float y) {
    GLint l = FindUniform(name);
    if (l >= 0) glUniform2f(l, x, y);
}

void FFGLShader::Set(const char* name, float x, float y, float z, float w) {
    GLint l = FindUniform(name);
    if (l >= 0) glUniform4f(l, x, y, z, w);
}

void FFGLShader::SetInt(const char* name, int v) {
    GLint l = FindUniform(name);
    if (l >= 0) glUniform1i(l, v);
}

}  // namespace ffglex
