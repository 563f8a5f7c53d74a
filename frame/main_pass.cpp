// The "main" and "blit" stages: where the effect draws (host framebuffer, the shared
// render-scale target, or the debris source target), the framework's textures and uniforms
// on the effect program, the hooks around the draw, and the upscale to the host viewport.
#include "frame/main_pass.h"

#include "debris/debris.h"
#include "frame/frame_pipeline.h"
#include "gl/gl_debug.h"
#include "pipeline/effect_memory.h"
#include "pipeline/effect_program_draw.h"
#include "pipeline/field_passes.h"
#include "pipeline/framework_textures.h"
#include "pipeline/texture_units.h"

namespace orvo {

// Copies each sampled texel of the render-scale target unchanged, so the upscale alters only size,
// never colour.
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
    // Built once, on the first call, and shared by every pipeline and by the program catalogue;
    // its sampler src reads texture unit 0.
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

// Debris takes precedence over render scale. With scale 0.5 and debris active, the effect draws
// into the debris source target and no blit follows. Debris that is active but has no source
// target falls through to the scale check. A scale of 0.999 or above counts as full size. A blit
// program that will not compile, or a slot that cannot be acquired, leaves the main pass on the
// host framebuffer.
FramePipeline::MainDestination FramePipeline::chooseMainDestination(FrameContext& ctx) {
    MainDestination chosen;
    if (debris_->decideActive(ctx)) {
        chosen.target = debris_->sourceTarget();
        chosen.debrisActive = chosen.target != nullptr;
    }
    if (!chosen.target && ctx.scale < 0.999f) {
        // A failed compile latches blitFailed_, so later frames skip the attempt until release()
        // resets it.
        if (!blitProgram_.ready() && !blitFailed_) blitFailed_ = !blitProgram_.compile(blitDescriptor());
        if (blitProgram_.ready() && renderScaleSlot_.Acquire(ctx.working.width, ctx.working.height)) {
            chosen.target = renderScaleSlot_.target();
            chosen.scaled = true;
        }
    }
    // The size is set only for a target of ours; for the host framebuffer mainDestinationSize
    // keeps the value FrameContext gave it.
    if (chosen.target)
        ctx.mainDestinationSize = {static_cast<int>(chosen.target->width), static_cast<int>(chosen.target->height)};
    return chosen;
}

// Only the first uniform component is compared, and only an exact 0 passes, so 0.0001 keeps the
// full program. An index past the list returns false. An off-switch pass with an empty index list
// returns true.
bool offSwitchesAtZero(const EffectConfiguration& effect, const ffglqs::ParamList& params) {
    if (!effect.offSwitchPass) return false;
    for (size_t i : effect.offSwitchParams) {
        if (i >= params.size()) return false;
        float value[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        params[i]->GetUniformValue(value);
        if (value[0] != 0.0f) return false;
    }
    return true;
}

void FramePipeline::drawMainPass(const FrameContext& ctx, ffglex::FFGLShader& effectProgram,
                                 const MainDestination& destination, float beatClock, FrameHooks& hooks) {
    const EffectConfiguration& c = *configuration_;
    ffglex::FFGLShader& shader = ctx.offSwitchProgram ? offSwitchProgram_ : effectProgram;
    EffectProgramDraw draw;
    draw.name = "main";
    // Straight into the host's framebuffer at the viewport it set, or into a target of ours,
    // cleared first, at the size effect code then measures in.
    draw.destination = destination.target;
    // The host's framebuffer is never cleared here: the effect draws over whatever the host left
    // there.
    draw.clearDestination = destination.target != nullptr;
    if (destination.target) draw.resolution = ctx.mainDestinationSize;
    draw.beatClock = beatClock;

    FrameworkTextures framework = frameTextures(ctx);
    // The prefiltered inertia texture is lent only when the prefilter was wanted this frame;
    // fxInertiaPre below tells the program whether to sample it or take its own nine taps.
    const bool bindInertia = c.fields.genericInertia && ctx.inertiaPrefilter;
    if (bindInertia) framework.inertia = fields_.inertia.texture;
    if (c.fields.motionReveal) framework.reveal = fieldPasses_->revealTexture();
    draw.textures = frameworkTextureList(framework);
    // The effect memory's textures are appended after the framework's, on the same list.
    memory_->lendToMainPass(draw.textures);

    drawEffectProgram(
        shader, ctx, draw,
        [&](ffglex::FFGLShader& program) {
            if (c.fields.genericInertia) program.Set("fxInertiaPre", bindInertia ? 1.0f : 0.0f);
            memory_->setMainPassUniforms(program, ctx.clock.now);
            // Brand uniforms are bound before the effect's own hook, and the brand hook runs after
            // the effect's after-draw hook, so the brand wraps the effect on both sides.
            if (c.brandOverlay) hooks.bindBrandUniforms(program.GetGLID());
            hooks.beforeMainDraw();
        },
        [&] {
            hooks.afterMainDraw();
            if (c.brandOverlay) hooks.afterBrandDraw();
        });
}

void FramePipeline::drawBlit(const FrameContext& ctx) {
    const RenderTarget* target = renderScaleSlot_.target();
    // Without an acquired target there is nothing to stretch; otherwise the pass draws into the
    // framebuffer already bound, at the host viewport.
    if (!target) return;
    drawPassToBound(ctx.hostViewport, blitProgram_, {{"src", target->texture}}, *ctx.quad, [](PassProgram&) {});
}

}  // namespace orvo
