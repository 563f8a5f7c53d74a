// The "main" and "blit" stages: where the effect draws (host framebuffer, the shared
// render-scale target, or the debris source target), the framework's textures and uniforms
// on the effect program, the hooks around the draw, and the upscale to the host viewport.
#include "framework/fx_base.h"

#include "debris/debris.h"
#include "pipeline/effect_memory.h"
#include "pipeline/field_passes.h"
#include "pipeline/main_pass.h"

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

namespace {

// Texture units of the effect program.
enum Unit : GLuint {
    kInputUnit = 0,
    kMaskUnit = 1,
    kMotionUnit = 3,
    kPhysicsUnit = 5,
    kRevealUnit = 6,
    kInertiaUnit = 15,
};

void bindUnit(GLuint unit, GLuint texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

}  // namespace

bool FXBase::chooseMainDestination(FrameContext& ctx, bool* offscreen, bool* scaled, bool* debrisActive) {
    const RenderTarget* destination = nullptr;
    if (debris_->decideActive(ctx)) {
        destination = debris_->sourceTarget();
        *debrisActive = destination != nullptr;
    }
    if (!destination && ctx.scale < 0.999f) {
        if (!blitProgram_.ready() && !blitFailed_) blitFailed_ = !blitProgram_.compile(kBlitFragment);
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
    bindUnit(kInputUnit, ctx.input);
    shader.SetInt("inputTexture", kInputUnit);
    shader.Set("maxUV", ctx.maxUV[0], ctx.maxUV[1]);
    shader.Set("fieldTexel", ctx.fieldTexel[0], ctx.fieldTexel[1]);
    if (offscreen)
        shader.Set("resolution", static_cast<float>(ctx.mainDestinationSize.width),
                   static_cast<float>(ctx.mainDestinationSize.height));

    bindUnit(kMaskUnit, fields_.field.latest().texture);
    shader.SetInt("maskField", kMaskUnit);
    shader.Set("beatClock", beatClock_.advance(barPhase_));

    const bool bindMotion = motionPass;
    if (bindMotion) {
        bindUnit(kMotionUnit, fields_.motion.latest().texture);
        shader.SetInt("motionField", kMotionUnit);
    }
    bindUnit(kPhysicsUnit, fields_.physics.latest().texture);
    shader.SetInt("physField", kPhysicsUnit);

    bool bindInertia = false;
    if (genericInertia) {
        bindInertia = ctx.inertiaPrefilter;
        if (bindInertia) {
            bindUnit(kInertiaUnit, fields_.inertia.texture);
            shader.SetInt("inertiaField", kInertiaUnit);
        }
        shader.Set("fxInertiaPre", bindInertia ? 1.0f : 0.0f);
    }

    const GLuint reveal = motionReveal ? fieldPasses_->revealTexture() : 0;
    if (reveal) {
        bindUnit(kRevealUnit, reveal);
        shader.SetInt("revealField", kRevealUnit);
    }
    memory_->bindForMainPass(ctx);
    glActiveTexture(GL_TEXTURE0 + kMaskUnit);

    if (brandOverlay) bindBrandUniforms(shader.GetGLID());
    beforeMainDraw();
    quad.Draw();
    afterMainDraw();
    if (brandOverlay) afterBrandDraw();

    // Unwind: the extra units, then units 1 and 0, the program and the framebuffer.
    memory_->unbindAfterMainPass();
    if (bindInertia) bindUnit(kInertiaUnit, 0);
    if (reveal) bindUnit(kRevealUnit, 0);
    bindUnit(kPhysicsUnit, 0);
    if (bindMotion) bindUnit(kMotionUnit, 0);
    bindUnit(kMaskUnit, 0);
    bindUnit(kInputUnit, 0);
    glUseProgram(0);
    if (offscreen) ctx.bindHostFramebuffer();
}

void FXBase::drawBlit(const FrameContext& ctx) {
    const RenderTarget* target = renderScaleSlot_.target();
    if (!target) return;
    drawPassToBound(ctx.hostViewport, blitProgram_, {{"src", 0, target->texture}}, quad, [](PassProgram&) {});
}
