// The pre-pass and the state passes: the effect's own shader, compiled as its pre and state
// variants, drawn into the pre-pass target and the state pair before the main pass.
#include "pipeline/effect_memory.h"

#include "gl/scoped_bindings.h"
#include "pipeline/field_targets.h"
#include "pipeline/effect_memory_sizes.h"

namespace orvo {

namespace {

constexpr GLuint kInputUnit = 0;
constexpr GLuint kMaskUnit = 1;
constexpr GLuint kMotionUnit = 3;
constexpr GLuint kPhysicsUnit = 5;

// A pause longer than this (seconds) clears the state memory.
constexpr double kStateResetGap = 1.0;

}  // namespace

template <typename SetUniforms>
void EffectMemory::drawVariant(ffglex::FFGLShader& program, const RenderTarget& destination, const FrameContext& ctx,
                               Size resolution, std::initializer_list<VariantTexture> extra,
                               SetUniforms&& setUniforms) {
    ffglex::ScopedFBOBinding framebuffer(destination.framebuffer);
    glViewport(0, 0, static_cast<GLsizei>(destination.width), static_cast<GLsizei>(destination.height));
    glUseProgram(program.GetGLID());

    // Exactly what the kit sets on the effect program, then the size effect code measures in.
    if (ctx.sendKitUniforms) ctx.sendKitUniforms(program);
    program.Set("resolution", static_cast<float>(resolution.width), static_cast<float>(resolution.height));

    {
        ffglex::ScopedSamplerActivation inputUnit(kInputUnit);
        ffglex::Scoped2DTextureBinding input(ctx.input);
        ffglex::ScopedSamplerActivation maskUnit(kMaskUnit);
        ffglex::Scoped2DTextureBinding mask(ctx.fields->field.latest().texture);
        program.SetInt("inputTexture", static_cast<int>(kInputUnit));
        program.SetInt("maskField", static_cast<int>(kMaskUnit));
        program.Set("maxUV", ctx.maxUV[0], ctx.maxUV[1]);
        program.Set("fieldTexel", ctx.fieldTexel[0], ctx.fieldTexel[1]);
        // These passes run before the main pass advances the beat clock.
        program.Set("beatClock", ctx.beatClock);

        const bool motion = ctx.motionField;
        if (motion) {
            glActiveTexture(GL_TEXTURE0 + kMotionUnit);
            glBindTexture(GL_TEXTURE_2D, ctx.fields->motion.latest().texture);
            program.SetInt("motionField", static_cast<int>(kMotionUnit));
        }
        glActiveTexture(GL_TEXTURE0 + kPhysicsUnit);
        glBindTexture(GL_TEXTURE_2D, ctx.fields->physics.latest().texture);
        program.SetInt("physField", static_cast<int>(kPhysicsUnit));
        for (const VariantTexture& t : extra) {
            glActiveTexture(GL_TEXTURE0 + t.unit);
            glBindTexture(GL_TEXTURE_2D, t.texture);
            program.SetInt(t.sampler, static_cast<int>(t.unit));
        }
        glActiveTexture(GL_TEXTURE0 + kMaskUnit);
        setUniforms(program);

        ctx.quad->Draw();

        for (const VariantTexture& t : extra) {
            glActiveTexture(GL_TEXTURE0 + t.unit);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glActiveTexture(GL_TEXTURE0 + kPhysicsUnit);
        glBindTexture(GL_TEXTURE_2D, 0);
        if (motion) {
            glActiveTexture(GL_TEXTURE0 + kMotionUnit);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glActiveTexture(GL_TEXTURE0 + kMaskUnit);
    }
    glUseProgram(0);
}

void EffectMemory::runPre(FrameContext& ctx) {
    const Size wanted = orvo::preSize(ctx.working, settings_.preScale, settings_.prePixelBudget, settings_.preFixedSize[0],
                                      settings_.preFixedSize[1]);
    if (wanted != preSize_ || !preTarget_.allocated()) {
        preTarget_.Release();
        preSize_ = {};
        const GLenum format = settings_.preFixedSize[0] > 0 ? GL_RGBA32F : GL_RGBA16F;
        if (!preTarget_.Allocate(static_cast<unsigned>(wanted.width), static_cast<unsigned>(wanted.height), format))
            return;
        preSize_ = wanted;
    }
    if (!preProgram_.IsReady()) return;

    drawVariant(preProgram_, preTarget_, ctx, ctx.working, {}, [&](ffglex::FFGLShader& p) {
        p.Set("preTexel", 1.0f / static_cast<float>(preSize_.width), 1.0f / static_cast<float>(preSize_.height));
    });
    ctx.restoreHostViewport();
}

void EffectMemory::runState(FrameContext& ctx) {
    const Size wanted = orvo::stateSize(ctx.hostViewport[2], ctx.hostViewport[3], settings_.stateScale);
    bool justAllocated = false;
    if (wanted != stateSize_ || !statePair_.targets[0].allocated()) {
        justAllocated = true;
        stateSize_ = {};
        if (statePair_.reallocate(static_cast<unsigned>(wanted.width), static_cast<unsigned>(wanted.height),
                                  GL_RGBA16F))
            stateSize_ = wanted;
    }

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
    if (stateSize_.width <= 0 || !stateProgram_.IsReady()) return;

    const Size host{ctx.hostViewport[2], ctx.hostViewport[3]};
    const bool withPre = settings_.prePass && preAvailable();
    const float texelX = 1.0f / static_cast<float>(stateSize_.width);
    const float texelY = 1.0f / static_cast<float>(stateSize_.height);
    for (int n = 0; n < settings_.stateIterations; ++n) {
        const GLuint previous = statePair_.latest().texture;
        auto setState = [&](ffglex::FFGLShader& p) {
            p.SetInt("stateIter", n);
            p.Set("stateTexel", texelX, texelY);
            p.Set("stateDt", stateDt_);
            if (withPre)
                p.Set("preTexel", 1.0f / static_cast<float>(preSize_.width),
                      1.0f / static_cast<float>(preSize_.height));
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
