/*
 * Sends one frame's uniforms to a program: the kit's standard values by name, then each
 * parameter's uniform through a location list cached in the program. A parameter with no uniform
 * kind is cached as -1, and any negative location is skipped.
 */
#include "ffgl/kit_uniforms.h"

namespace ffglqs {

void KitUniforms::send(ffglex::FFGLShader& program) const {
    program.Set("time", time);
    program.Set("deltaTime", deltaTime);
    program.SetInt("frame", frame);
    program.Set("resolution", resolution[0], resolution[1]);
    program.Set("bpm", bpm);
    program.Set("phase", phase);
    // params may be null, and then only the standard uniforms are set.
    if (params) sendParams(program, *params);
}

void sendParams(ffglex::FFGLShader& program, const ParamList& params) {
    std::vector<GLint>& locations = program.ParameterLocations();
    // A list of the same length keeps the cached locations, so the cache matches parameters by
    // position only.
    if (locations.size() != params.size()) {
        locations.clear();
        for (const auto& p : params)
            locations.push_back(p->GetUniformKind() == UniformKind::None ? -1
                                                                         : program.FindUniform(p->GetUniformName().c_str()));
    }
    for (size_t i = 0; i < params.size(); ++i) {
        const GLint location = locations[i];
        if (location < 0) continue;
        float v[4] = {0, 0, 0, 0};
        // Each case reads from v; a kind that fills only v[0] leaves the other three components at
        // zero.
        params[i]->GetUniformValue(v);
        switch (params[i]->GetUniformKind()) {
            case UniformKind::Bool: glUniform1i(location, v[0] != 0.0f ? 1 : 0); break;
            // The cast truncates; ParamInteger has already rounded, so 2.6 arrives as 3.
            case UniformKind::Int: glUniform1i(location, static_cast<GLint>(v[0])); break;
            case UniformKind::Vec2: glUniform2f(location, v[0], v[1]); break;
            case UniformKind::Vec4: glUniform4f(location, v[0], v[1], v[2], v[3]); break;
            case UniformKind::Float: glUniform1f(location, v[0]); break;
            case UniformKind::None: break;
        }
    }
}

}  // namespace ffglqs
