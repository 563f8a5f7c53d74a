// The piece view pass: once a frame, after the simulation and before the tile binning, each
// piece's values that the bin and render passes would otherwise work out again in every pixel
// they visit it in: where the camera sees it and how far it reaches, its size, turn and tilt,
// the factors of its coverage, its travel and its shading normal. They sit in a 96 x kViewRows
// RGBA32F texture, one column per piece; kDebrisViewRows names the rows in GLSL.
#pragma once

#include "debris/debris_decision.h"
#include "gl/pass_program.h"
#include "gl/render_target.h"
#include "gl/screen_quad.h"

namespace orvo {

constexpr int kViewRows = 7;

const PassDescriptorRef& debrisViewDescriptor();

// The row names and viewRow(k, row), reading the sampler viewTex.
extern const char* const kDebrisViewRows;

// Makes view a 96 x kViewRows GL_RGBA32F target, keeping it when it already is one.
bool ensureDebrisView(RenderTarget& view);

// Writes the view of every piece from the state halves the render pass reads.
void runViewPass(PassProgram& program, const GLuint state[4], const RenderTarget& view, const DebrisUniforms& uniforms,
                 const ffglex::FFGLScreenQuad& quad);

}  // namespace orvo
