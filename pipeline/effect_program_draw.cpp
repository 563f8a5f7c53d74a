/*
 * Draws one effect program and leaves GL as it found it. Callers hook in twice: setUniforms after
 * the framework uniforms and textures, and afterDraw while the program and textures are still
 * bound. The released-destination check guards every other step.
 */
#include "pipeline/effect_program_draw.h"

#include "gl/gl_debug.h"

#include <cassert>

namespace orvo {

void drawEffectProgram(ffglex::FFGLShader& program, const FrameContext& ctx, const EffectProgramDraw& draw,
                       const std::function<void(ffglex::FFGLShader&)>& setUniforms,
                       const std::function<void()>& afterDraw) {
    // Never framebuffer 0 by mistake: that is the host's window.
    assert((!draw.destination || draw.destination->allocated()) && "effect program drawn into a released target");
    // Without asserts a released destination skips the draw, rather than drawing into framebuffer
    // 0.
    if (draw.destination && !draw.destination->allocated()) return;

    GLint viewport[4];
    // passViewport chooses from the pass, whether there is a destination, its size and the host
    // viewport. With no destination the sizes passed are 0.
    passViewport(program.Pass(), draw.destination != nullptr,
                 draw.destination ? static_cast<int>(draw.destination->width) : 0,
                 draw.destination ? static_cast<int>(draw.destination->height) : 0, ctx.hostViewport, viewport);
    // With no destination nothing is bound here, and the draw goes into the framebuffer already
    // bound.
    if (draw.destination) glBindFramebuffer(GL_FRAMEBUFFER, draw.destination->framebuffer);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    if (draw.clearDestination) {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    glUseProgram(program.GetGLID());
    // The kit's standard and parameter uniforms, on whichever program draws.
    if (ctx.kit) ctx.kit->send(program);
    if (draw.resolution)
        program.Set("resolution", static_cast<float>(draw.resolution->width),
                    static_cast<float>(draw.resolution->height));
    program.Set("maxUV", ctx.maxUV[0], ctx.maxUV[1]);
    program.Set("fieldTexel", ctx.fieldTexel[0], ctx.fieldTexel[1]);
    program.Set("beatClock", draw.beatClock);
    bindUnitTextures(program, draw.textures);
    // It runs after the framework uniforms, so the caller can set any of them again.
    if (setUniforms) setUniforms(program);

    ctx.quad->Draw();
    ORVO_CHECK_PASS(draw.name, __FILE__, __LINE__);
    if (afterDraw) afterDraw();

    unbindUnitTextures(draw.textures);
    glUseProgram(0);
    // Only a draw into our own target changed the binding, so only then are the host's
    // framebuffers bound again.
    if (draw.destination) ctx.bindHostFramebuffer();
}

}  // namespace orvo
