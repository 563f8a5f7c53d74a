// The "main" and "blit" stages: where the effect draws (host framebuffer, the shared
// render-scale target, or the debris source target), the framework's textures and uniforms
// on the effect program, the hooks around the draw, and the upscale to the host viewport.
#include "framework/fx_base.h"

#include "debris/debris.h"
#include "frame/main_pass.h"
#include "gl/gl_debug.h"
#include "pipeline/effect_memory.h"
#include "pipeline/field_passes.h"
#include "pipeline/framework_textures.h"
#include "pipeline/texture_units.h"

using namespace orvo;

const char* const orvo::kBlitFragment = R"(#version 410 core
in vec2 uv;
out vec4 fragColor;
uniform sampler2D src;
void main()
{
    fragColor = texture(src, uv);
}
)";

const PassDescriptorRef& orvo::blitDescriptor() {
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

bool FXBase::chooseMainDestination(FrameContext& ctx, bool* offscreen, bool* scaled, bool* debrisActive) {
    const RenderTarget* destination = nullptr;
    if (debris_->decideActive(ctx)) {
        destination = debris_->sourceTarget();
        *debrisActive = destination != nullptr;
    }
    if (!destination && ctx.scale < 0.999f) {
        if (!blitProgram_.ready() && !blitFailed_) blitFailed_ = !blitProgram_.compile(blitDescriptor());
        if (blitProgram_.ready() && renderScaleSlot_.Acquire(ctx.working.width, ctx.working.height)) {
            renderScaleSize_ = ctx.working;
            destination = renderScaleSlot_.target();
            *scaled = true;
        } else {
            renderScaleSize_ = {};
        }
    }
    if (!destination) return false;
    *offscreen = true;
    glBindFramebuffer(GL_FRAMEBUFFER, destination->framebuffer);
    glViewport(0, 0, static_cast<GLsizei>(destination->width), static_cast<GLsizei>(destination->height));
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ctx.mainDestinationSize = {static_cast<int>(destination->width), static_cast<int>(destination->height)};
    return true;
}

void FXBase::drawMainPass(FrameContext& ctx, bool offscreen) {
    // The kit set the effect program's standard and parameter uniforms; the passes before this
    // one leave program 0 current, so make it current again.
    glUseProgram(shader.GetGLID());
    shader.Set("maxUV", ctx.maxUV[0], ctx.maxUV[1]);
    shader.Set("fieldTexel", ctx.fieldTexel[0], ctx.fieldTexel[1]);
    if (offscreen)
        shader.Set("resolution", static_cast<float>(ctx.mainDestinationSize.width),
                   static_cast<float>(ctx.mainDestinationSize.height));

    shader.Set("beatClock", beatClock_.advance(barPhase_));

    FrameworkTextures textures;
    textures.input = ctx.input;
    textures.mask = fields_.field.latest().texture;
    if (motionPass) textures.motion = fields_.motion.latest().texture;
    textures.physics = fields_.physics.latest().texture;
    textures.drift = ctx.driftField;
    const bool bindInertia = genericInertia && ctx.inertiaPrefilter;
    if (bindInertia) textures.inertia = fields_.inertia.texture;
    if (genericInertia) shader.Set("fxInertiaPre", bindInertia ? 1.0f : 0.0f);
    if (motionReveal) textures.reveal = fieldPasses_->revealTexture();
    bindFrameworkTextures(shader, textures);
    memory_->bindForMainPass(shader, ctx);
    glActiveTexture(GL_TEXTURE0 + kMaskUnit);

    if (brandOverlay) bindBrandUniforms(shader.GetGLID());
    beforeMainDraw();
    quad.Draw();
    ORVO_CHECK_PASS("main", __FILE__, __LINE__);
    afterMainDraw();
    if (brandOverlay) afterBrandDraw();

    // Unwind: effect memory's units, the framework's, the program and the framebuffer.
    memory_->unbindAfterMainPass();
    unbindFrameworkTextures(textures);
    glUseProgram(0);
    if (offscreen) ctx.bindHostFramebuffer();
}

void FXBase::drawBlit(const FrameContext& ctx) {
    const RenderTarget* target = renderScaleSlot_.target();
    if (!target) return;
    drawPassToBound(ctx.hostViewport, blitProgram_, {{"src", target->texture}}, quad, [](PassProgram&) {});
}
