// A linked program taken from the process-wide program cache, with a cache of its uniform
// locations so per-frame uniform calls do not ask the driver by name.
#pragma once

#include "gl/program_cache.h"

#include <GL/glew.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ffglex {

class FFGLShader {
public:
    FFGLShader() = default;
    ~FFGLShader();
    FFGLShader(const FFGLShader&) = delete;
    FFGLShader& operator=(const FFGLShader&) = delete;

    // False when compiling or linking fails, after writing the failure (stage, driver log, and
    // the chunk of each line describeFragmentLine places) to the debugger output and standard
    // output.
    bool Compile(const std::string& vertex, const std::string& fragment,
                 const orvo::diagnostics::LineDescriber& describeFragmentLine = {});
    // Returns the program to the cache. Needs its context current.
    void FreeGLResources();
    bool IsReady() const { return program_ != 0; }
    GLuint GetGLID() const { return program_; }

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
    std::unordered_map<std::string, GLint> locations_;
    std::vector<GLint> parameterLocations_;
};

}  // namespace ffglex
