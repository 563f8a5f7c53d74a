// The pre-pass and the state passes: the effect's own shader, compiled as its pre and state
// variants, drawn into the pre-pass target and the state pair before the main pass.
#include "pipeline/effect_memory.h"

#include "gl/scoped_bindings.h"
#include "gl/unit_textures.h"
#include "pipeline/field_targets.h"
#include "pipeline/framework_textures.h"
#include "pipeline/texture_units.h"

#include <cassert>
#include "pipeline/effect_memory_sizes.h"

namespace orvo {

namespace {

// A pause longer than this (seconds) clears the state memory.
constexpr double kStateResetGap = 1.0;

}  // namespace

template <typename SetUniforms>
void EffectMemory::drawVariant(ffglex::FFGLShader& program, const RenderTarget& destination, const FrameContext& ctx,
                               Size resolution, std::initializer_list<UnitTexture> extra,
                               SetUniforms&& setUniforms) {
    // As drawPass: never framebuffer 0, which is the host's window.
    assert(destination.allocated() && "variant drawn into a released render target");
    if (!destination.allocated()) return;
    ffglex::ScopedFBOBinding framebuffer(destination.framebuffer);
    glViewport(0, 0, static_cast<GLsizei>(destination.width), static_cast<GLsizei>(destination.height));
    glUseProgram(program.GetGLID());

    // Exactly what the kit sets on the effect program, then the size effect code measures in.
    if (ctx.kit) ctx.kit->send(program);
    program.Set("resolution", static_cast<float>(resolution.width), static_cast<float>(resolution.height));

    FrameworkTextures textures;
    textures.input = ctx.input;
    textures.mask = ctx.fields->field.latest().texture;
    if (ctx.motionField) textures.motion = ctx.fields->motion.latest().texture;
    textures.physics = ctx.fields->physics.latest().texture;
    textures.drift = ctx.driftField;
    program.Set("maxUV", ctx.maxUV[0], ctx.maxUV[1]);
    program.Set("fieldTexel", ctx.fieldTexel[0], ctx.fieldTexel[1]);
    // These passes run before the main pass advances the beat clock.
    program.Set("beatClock", ctx.beatClock);
    bindFrameworkTextures(program, textures);
    bindUnitTextures(program, extra);
    setUniforms(program);

    ctx.quad->Draw();
    ORVO_CHECK_PASS(&program == &preProgram_ ? "pre" : "state", __FILE__, __LINE__);

    unbindUnitTextures(extra);
    unbindFrameworkTextures(textures);
    glUseProgram(0);
}

void EffectMemory::runPre(FrameContext& ctx) {
    const Size wanted = orvo::preSize(ctx.working, settings_.preScale, settings_.prePixelBudget, settings_.preFixedSize[0],
                                      settings_.preFixedSize[1]);
    const GLenum format = settings_.preFixedSize[0] > 0 ? GL_RGBA32F : GL_RGBA16F;
    const TargetSizing::Outcome outcome = preSizing_.ensure(
        wanted.width, wanted.height, preTarget_.allocated(),
        [&] { return preTarget_.Allocate(static_cast<unsigned>(wanted.width), static_cast<unsigned>(wanted.height), format); },
        [&] { preTarget_.Release(); });
    if (outcome == TargetSizing::Outcome::Failed) return;
    const Size pre = preSize();
    if (!preProgram_.IsReady()) return;

    drawVariant(preProgram_, preTarget_, ctx, ctx.working, {}, [&](ffglex::FFGLShader& p) {
        p.Set("preTexel", 1.0f / static_cast<float>(pre.width), 1.0f / static_cast<float>(pre.height));
    });
    ctx.restoreHostViewport();
}

void EffectMemory::runState(FrameContext& ctx) {
    const Size wanted = orvo::stateSize(ctx.hostViewport[2], ctx.hostViewport[3], settings_.stateScale);
    const bool justAllocated =
        stateSizing_.ensure(wanted.width, wanted.height, statePair_.allocated(),
                            [&] {
                                return statePair_.reallocate(static_cast<unsigned>(wanted.width),
                                                             static_cast<unsigned>(wanted.height), GL_RGBA16F);
                            },
                            [&] { statePair_.release(); }) != TargetSizing::Outcome::Kept;
    const Size state = stateSize();
    const Size pre = preSize();

    const double now = ctx.now;
    const double gap = now - lastStateTime_;
    if (lastStateTime_ < 0.0 || gap < 0.0 || gap > kStateResetGap || justAllocated) {
        stateDt_ = kDefaultTimeStep;
        if (statePair_.allocated()) {
            clearTarget(statePair_.targets[0]);
            clearTarget(statePair_.targets[1]);
        }
    } else {
        stateDt_ = stateTimeStep(gap);
    }
    lastStateTime_ = now;
    if (state.width <= 0 || !stateProgram_.IsReady()) return;

    const Size host{ctx.hostViewport[2], ctx.hostViewport[3]};
    const bool withPre = settings_.prePass && preAvailable();
    const float texelX = 1.0f / static_cast<float>(state.width);
    const float texelY = 1.0f / static_cast<float>(state.height);
    for (int n = 0; n < settings_.stateIterations; ++n) {
        const GLuint previous = statePair_.latest().texture;
        auto setState = [&](ffglex::FFGLShader& p) {
            p.SetInt("stateIter", n);
            p.Set("stateTexel", texelX, texelY);
            p.Set("stateDt", stateDt_);
            if (withPre)
                p.Set("preTexel", 1.0f / static_cast<float>(pre.width),
                      1.0f / static_cast<float>(pre.height));
        };
        if (withPre)
            drawVariant(stateProgram_, statePair_.other(), ctx, host,
                        {{"stateTex", kStateUnit, previous}, {"preTex", kPreUnit, preTarget_.texture}}, setState);
        else
            drawVariant(stateProgram_, statePair_.other(), ctx, host, {{"stateTex", kStateUnit, previous}}, setState);
        statePair_.flip();
    }
    ctx.restoreHostViewport();
}

}  // namespace orvo
