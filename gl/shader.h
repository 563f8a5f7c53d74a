// A linked program taken from the process-wide program cache, with a cache of its uniform
// locations so per-frame uniform calls do not ask the driver by name. A program compiled from a
// pass descriptor keeps it: debug builds then warn, once per name, about a uniform the pass sets
// that the descriptor does not declare or that has no location in the program.
#pragma once

#include "gl/pass_descriptor.h"
#include "gl/program_cache.h"

#include <GL/glew.h>

#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ffglex {

class FFGLShader {
public:
    FFGLShader() = default;
    ~FFGLShader();
    FFGLShader(const FFGLShader&) = delete;
    FFGLShader& operator=(const FFGLShader&) = delete;

    // Compiles the pass's texts. False when compiling or linking fails, after writing the failure
    // (stage, driver log, and the chunk of the pass each failing fragment line came from) to the
    // debugger output and standard output.
    bool Compile(orvo::PassDescriptorRef pass);
    // Returns the program to the cache. Needs its context current.
    void FreeGLResources();
    bool IsReady() const { return program_ != 0; }
    GLuint GetGLID() const { return program_; }
    // The pass the program was compiled from (null before the first compile).
    const orvo::PassDescriptor* Pass() const { return pass_.get(); }

    GLint FindUniform(const char* name);
    void Set(const char* name, float v);
    void Set(const char* name, float x, float y);
    void Set(const char* name, float x, float y, float z, float w);
    void SetInt(const char* name, int v);

    // The plugin's parameter uniforms in parameter order (-1 where the program has none), filled
    // by the kit at the first frame after a compile, so a frame sets them without a name lookup.
    std::vector<GLint>& ParameterLocations() { return parameterLocations_; }

private:
    GLuint program_ = 0;
    orvo::PassDescriptorRef pass_;
    std::unordered_map<std::string, GLint> locations_;
    std::vector<GLint> parameterLocations_;
};

}  // namespace ffglex

namespace orvo {

#if !defined(NDEBUG) || defined(ORVO_TEST_HOOKS)
// Uniform names set on a program that its pass does not declare, or that have no location
// there (one warning per program and name), as "pass: uniform: what is wrong".
const std::vector<std::string>& uniformWarnings();
void clearUniformWarnings();
#endif

#if defined(ORVO_TEST_HOOKS)
namespace testing {
// Every (pass, uniform or sampler) name set through a program compiled from a pass since the
// last clear: what the passes really set, for the test of their descriptors.
const std::set<std::pair<std::string, std::string>>& uniformsSet();
void clearUniformsSet();
}  // namespace testing
#endif

}  // namespace orvo
