// The kit's uniforms of one frame: the standard ones every fragment text of the kit declares
// (time, deltaTime, frame, resolution, bpm, phase) and one per parameter. The kit sets them on
// the effect program every frame, unless the plugin's Render sends them to the program it draws;
// the effect's other programs built with the kit's prefix (its variants) get the same values
// from the same record.
#pragma once

#include "ffgl/param.h"
#include "gl/shader.h"

#include <memory>
#include <vector>

namespace ffglqs {

using ParamList = std::vector<std::shared_ptr<Param>>;

struct KitUniforms {
    float time = 0.0f;
    float deltaTime = 0.0f;
    int frame = 0;
    float resolution[2] = {0.0f, 0.0f};  // the viewport the host reported
    float bpm = 0.0f;
    float phase = 0.0f;
    const ParamList* params = nullptr;  // the plugin's, in registration order

    // Sets every one of them on program (current).
    void send(ffglex::FFGLShader& program) const;
};

// Sets every parameter's uniform on program (current), through the program's location cache.
void sendParams(ffglex::FFGLShader& program, const ParamList& params);

}  // namespace ffglqs
