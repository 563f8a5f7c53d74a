// The piece simulation: one fragment per piece advances it by one time step, kills it when it
// expires or leaves the frame, or gives a dead piece its chance to be born on the moving
// silhouette. Drawn four times a frame, each pass keeping one state texture of the result.
#pragma once

#include "debris/debris_decision.h"
#include "gl/screen_quad.h"
#include "gl/pass_program.h"

namespace orvo {

const PassDescriptorRef& debrisSimulationDescriptor();

// What the simulation reads: this frame's effect picture, the body fields, and the current
// halves of the four state textures.
struct SimulationInputs {
    GLuint fxTex = 0;      // debris source target (A: opacity)
    GLuint physTex = 0;    // body physics field, RG: body velocity
    GLuint fieldTex = 0;   // stabilised mask field
    GLuint motionTex = 0;  // motion history, or the mask field when there is none
    GLuint state[4] = {0, 0, 0, 0};
};

// Stage 0..3 into destinations[stage] (96x1 each), all from the same inputs.
void runSimulationPasses(PassProgram& program, const SimulationInputs& inputs, RenderTarget* const destinations[4],
                         const DebrisUniforms& uniforms, const ffglex::FFGLScreenQuad& quad);

}  // namespace orvo
