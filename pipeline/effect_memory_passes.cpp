// The pre-pass and the state passes: the effect's own shader, compiled as its pre and state
// variants, drawn into the pre-pass target and the state pair before the main pass.
#include "pipeline/effect_memory.h"

#include "pipeline/effect_memory_sizes.h"
#include "pipeline/effect_program_draw.h"
#include "pipeline/framework_textures.h"
#include "pipeline/texture_units.h"

namespace orvo {

namespace {

// A pause longer than this (seconds) clears the state memory.
constexpr double kStateResetGap = 1.0;

}  // namespace

void EffectMemory::runPre(FrameContext& ctx) {
    // The size comes from the working resolution, scale and pixel budget, or from the fixed size
    // when one is set; a fixed size is stored as 32-bit float.
    const Size wanted = orvo::preSize(ctx.working, settings_.preScale, settings_.prePixelBudget, settings_.preFixedSize[0],
                                      settings_.preFixedSize[1]);
    const GLenum format = settings_.preFixedSize[0] > 0 ? GL_RGBA32F : GL_RGBA16F;
    const TargetSizing::Outcome outcome = preSizing_.ensure(
        wanted.width, wanted.height, preTarget_.allocated(),
        [&] { return preTarget_.Allocate(static_cast<unsigned>(wanted.width), static_cast<unsigned>(wanted.height), format); },
        [&] { preTarget_.Release(); });
    // After a failure nothing is drawn; on Kept or a fresh allocation the pass draws.
    if (outcome == TargetSizing::Outcome::Failed) return;
    // Read after ensure, so it holds the size just recorded.
    const Size pre = preSize();
    if (!preProgram_.IsReady()) return;

    EffectProgramDraw draw;
    draw.name = "pre";
    draw.destination = &preTarget_;
    draw.resolution = ctx.working;
    // These passes run before the main pass advances the beat clock.
    draw.beatClock = ctx.beatClock;
    // Only the frame's framework textures: the pre variant gets neither stateTex nor preTex.
    draw.textures = frameworkTextureList(frameTextures(ctx));
    drawEffectProgram(preProgram_, ctx, draw, [&](ffglex::FFGLShader& p) {
        p.Set("preTexel", 1.0f / static_cast<float>(pre.width), 1.0f / static_cast<float>(pre.height));
    });
}

void EffectMemory::runState(FrameContext& ctx) {
    // Sized from the host viewport and stateScale, not from the working resolution.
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

    const double now = ctx.clock.now;
    const double gap = now - lastStateTime_;
    // This is a reset on the first run, when the clock went backwards, after a pause over 1 s or
    // on a new pair: the time step returns to its default and both targets are cleared so old
    // state does not feed the next draw.
    if (lastStateTime_ < 0.0 || gap < 0.0 || gap > kStateResetGap || justAllocated) {
        stateDt_ = kDefaultTimeStep;
        if (statePair_.allocated()) {
            clearTarget(statePair_.targets[0]);
            clearTarget(statePair_.targets[1]);
        }
    } else {
        // Otherwise the time step is derived from the real gap between updates.
        stateDt_ = stateTimeStep(gap);
    }
    // Updated before the early return, so frames without a program or pair still advance the clock
    // and avoid a reset.
    lastStateTime_ = now;
    if (state.width <= 0 || !stateProgram_.IsReady()) return;

    const Size host{ctx.hostViewport[2], ctx.hostViewport[3]};
    const bool withPre = settings_.prePass && preAvailable();
    const float texelX = 1.0f / static_cast<float>(state.width);
    const float texelY = 1.0f / static_cast<float>(state.height);
    // Each iteration reads the latest target, draws into the other and flips, so with 3 iterations
    // over A and B it runs A to B, B to A, A to B.
    for (int n = 0; n < settings_.stateIterations; ++n) {
        // Taken before the draw; the destination is the other target, so no draw reads the texture
        // it writes.
        const GLuint previous = statePair_.latest().texture;
        auto setState = [&](ffglex::FFGLShader& p) {
            p.SetInt("stateIter", n);
            p.Set("stateTexel", texelX, texelY);
            p.Set("stateDt", stateDt_);
            if (withPre)
                p.Set("preTexel", 1.0f / static_cast<float>(pre.width),
                      1.0f / static_cast<float>(pre.height));
        };
        EffectProgramDraw draw;
        draw.name = "state";
        draw.destination = &statePair_.other();
        draw.resolution = host;
        draw.beatClock = ctx.beatClock;
        draw.textures = frameworkTextureList(frameTextures(ctx));
        draw.textures.push_back({"stateTex", kStateUnit, previous});
        if (withPre) draw.textures.push_back({"preTex", kPreUnit, preTarget_.texture});
        drawEffectProgram(stateProgram_, ctx, draw, setState);
        statePair_.flip();
    }
}

}  // namespace orvo
