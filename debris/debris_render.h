// The debris render pass: the frame's output on an active debris frame. The effect picture,
// the pieces behind it, the pieces in front of it, their glow and a soft floor shadow, each
// piece drawn in its material's shape with a simple perspective and lighting.
#pragma once

#include "debris/debris_decision.h"
#include "gl/screen_quad.h"
#include "gl/pass_program.h"

namespace orvo {

extern const char* const kDebrisRenderFragment;

struct RenderInputs {
    GLuint fxTex = 0;     // debris source target: the effect picture, premultiplied
    GLuint atlasTex = 0;  // atlas half just written
    GLuint state[4] = {0, 0, 0, 0};  // state halves just written
};

// Draws into the bound framebuffer over viewport, writing every pixel of it.
void runRenderPass(PassProgram& program, const RenderInputs& inputs, const GLint viewport[4],
                   const DebrisUniforms& uniforms, const ffglex::FFGLScreenQuad& quad);

}  // namespace orvo
