// The piece atlas pass: a piece born this frame gets the square of this frame's effect picture
// around its birth point copied into its own 32x32 cell; every other cell keeps its picture.
#pragma once

#include "gl/screen_quad.h"
#include "gl/pass_program.h"

namespace orvo {

extern const char* const kDebrisAtlasFragment;
const PassDescriptorRef& debrisAtlasDescriptor();

struct AtlasInputs {
    GLuint fxTex = 0;      // debris source target
    GLuint prevAtlas = 0;  // current atlas half
    GLuint s0Tex = 0;      // new state 0 (birth point)
    GLuint s2Tex = 0;      // new state 2 (size, spawned flag)
};

// Draws the whole 384x256 atlas into destination.
void runAtlasPass(PassProgram& program, const AtlasInputs& inputs, const RenderTarget& destination, float aspect,
                  const ffglex::FFGLScreenQuad& quad);

}  // namespace orvo
