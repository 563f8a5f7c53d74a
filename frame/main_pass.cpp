// The "main" and "blit" stages: where the effect draws (host framebuffer, the shared
// render-scale target, or the debris source target), the framework's textures and uniforms
// on the effect program, the hooks around the draw, and the upscale to the host viewport.
#include "frame/main_pass.h"

#include "debris/debris.h"
#include "frame/frame_pipeline.h"
#include "gl/gl_debug.h"
#include "pipeline/effect_memory.h"
#include "pipeline/field_passes.h"
#include "pipeline/framework_textures.h"
#include "pipeline/texture_units.h"

namespace orvo {

const char* const kBlitFragment = R"(#version 410 core
in vec2 uv;
out vec4 fragColor;
uniform sampler2D src;
void main()
{
    fragColor = texture(src, uv);
}
)";

const PassDescriptorRef& blitDescriptor() {
    static const PassDescriptorRef pass = declarePass({
        "blit",
        passVertexChunks(),
        {{"blit", kBlitFragment}},
        {{"src", 0}},
        {},
        "the framebuffer the host bound, the host viewport",
        PassViewport::Host,
    });
    return pass;
}

FramePipeline::MainDestination FramePipeline::chooseMainDestination(FrameContext& ctx) {
    MainDestination chosen;
    const RenderTarget* destination = nullptr;
    if (debris_->decideActive(ctx)) {
        destination = debris_->sourceTarget();
        chosen.debrisActive = destination != nullptr;
    }
    if (!destination && ctx.scale < 0.999f) {
        if (!blitProgram_.ready() && !blitFailed_) blitFailed_ = !blitProgram_.compile(blitDescriptor());
        if (blitProgram_.ready() && renderScaleSlot_.Acquire(ctx.working.width, ctx.working.height)) {
            destination = renderScaleSlot_.target();
            chosen.scaled = true;
        }
    }
    if (!destination) {
        // Straight into the host's framebuffer, at the viewport it set.
        ctx.restoreHostViewport();
        return chosen;
    }
    chosen.offscreen = true;
    glBindFramebuffer(GL_FRAMEBUFFER, destination->framebuffer);
    glViewport(0, 0, static_cast<GLsizei>(destination->width), static_cast<GLsizei>(destination->height));
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ctx.mainDestinationSize = {static_cast<int>(destination->width), static_cast<int>(destination->height)};
    return chosen;
}

void FramePipeline::drawMainPass(FrameContext& ctx, ffglex::FFGLShader& shader, bool offscreen, float beatClock,
                                 FrameHooks& hooks) {
    const EffectConfiguration& c = *configuration_;
    // The kit set the effect program's standard and parameter uniforms; the passes before this
    // one leave program 0 current, so make it current again.
    glUseProgram(shader.GetGLID());
    shader.Set("maxUV", ctx.maxUV[0], ctx.maxUV[1]);
    shader.Set("fieldTexel", ctx.fieldTexel[0], ctx.fieldTexel[1]);
    if (offscreen)
        shader.Set("resolution", static_cast<float>(ctx.mainDestinationSize.width),
                   static_cast<float>(ctx.mainDestinationSize.height));

    shader.Set("beatClock", beatClock);

    FrameworkTextures textures;
    textures.input = ctx.input;
    textures.mask = fields_.field.latest().texture;
    if (c.fields.motionPass) textures.motion = fields_.motion.latest().texture;
    textures.physics = fields_.physics.latest().texture;
    textures.drift = ctx.driftField;
    const bool bindInertia = c.fields.genericInertia && ctx.inertiaPrefilter;
    if (bindInertia) textures.inertia = fields_.inertia.texture;
    if (c.fields.genericInertia) shader.Set("fxInertiaPre", bindInertia ? 1.0f : 0.0f);
    if (c.fields.motionReveal) textures.reveal = fieldPasses_->revealTexture();
    bindFrameworkTextures(shader, textures);
    memory_->bindForMainPass(shader, ctx);

    if (c.brandOverlay) hooks.bindBrandUniforms(shader.GetGLID());
    hooks.beforeMainDraw();
    ctx.quad->Draw();
    ORVO_CHECK_PASS("main", __FILE__, __LINE__);
    hooks.afterMainDraw();
    if (c.brandOverlay) hooks.afterBrandDraw();

    // Unwind: effect memory's units, the framework's, the program and the framebuffer.
    memory_->unbindAfterMainPass();
    unbindFrameworkTextures(textures);
    glUseProgram(0);
    if (offscreen) ctx.bindHostFramebuffer();
}

void FramePipeline::drawBlit(const FrameContext& ctx) {
    const RenderTarget* target = renderScaleSlot_.target();
    if (!target) return;
    drawPassToBound(ctx.hostViewport, blitProgram_, {{"src", target->texture}}, *ctx.quad, [](PassProgram&) {});
}

}  // namespace orvo
