/*
 * Runs the passes that follow the performer, in two stages over the frame context. runStab keeps
 * the input stabiliser and the reveal history drawing only while stabStageRuns holds. runFields
 * chains mask (or motion plus blurs), field stabiliser, physics and the inertia pre-filter on the
 * field targets. Programs compile in two groups whose optional members follow the features.
 * release frees all seven passes.
 */
#include "pipeline/field_passes.h"

#include "pipeline/history_factors.h"

namespace orvo {

bool stabStageRuns(const FrameParams& params, bool revealActive) {
    return (params.scope >= 0.5f && params.edgeSmooth > 0.001f) || revealActive;
}

bool FieldPasses::compileFieldPrograms() {
    if (!mask_.compile()) return false;
    // The motion program is compiled only with the motion pass feature; otherwise the mask alone
    // decides.
    return !features_.motionPass || motion_.compile();
}

bool FieldPasses::compileStabiliserAndPhysicsPrograms() {
    if (!physics_.compile() || !inputStabiliser_.compile() || !fieldStabiliser_.compile()) return false;
    // The inertia pre-filter program is compiled only with generic inertia.
    return !features_.genericInertia || inertiaPrefilter_.compile();
}

void FieldPasses::release() {
    mask_.release();
    fieldStabiliser_.release();
    motion_.release();
    inputStabiliser_.release();
    reveal_.release();
    physics_.release();
    inertiaPrefilter_.release();
}

void FieldPasses::runStab(FrameContext& ctx) {
    const bool reveal = ctx.revealActive;
    if (!stabStageRuns(ctx.params, reveal)) {
        inputStabiliser_.stop();
        reveal_.stop();
        return;
    }
    // The reveal compares consecutive stabilised pictures: it restarts with the stabiliser.
    if (inputStabiliser_.start()) reveal_.restart();
    reveal_.follow(reveal);

    const Size size = stabiliserSize(ctx.inputHardwareWidth, ctx.inputHardwareHeight, ctx.scale, ctx.working);
    bool reallocated = false;
    const bool allocated = inputStabiliser_.ensure(size, &reallocated);
    // This is checked before the allocation result, so a reallocation restarts the reveal even
    // when this frame then returns.
    if (reallocated) reveal_.restartAtNewSize();
    if (!allocated) return;  // the host input stays the input; the next frame tries again

    // The reveal draws only when it is active and both its program and its pair at the
    // stabiliser's size can be had. A failure skips the reveal, but not the stabiliser.
    const bool revealReady = reveal && reveal_.ensureProgram() && reveal_.ensurePair(size);

    const double keep = edgeKeep(ctx.params.edgeSmooth, ctx.clock.previousDt);
    // The stabiliser gets 1 - keep as the weight of the new picture. keep comes from Edge_Smooth
    // and the previous frame's step.
    inputStabiliser_.draw(ctx, static_cast<float>(1.0 - keep));

    if (revealReady) {
        const PingPongPair& stabilised = inputStabiliser_.pair();
        RevealUniforms u;
        u.thr = revealThreshold(ctx.params.motionSens);
        u.decay = historyDecay(ctx.params.motionDecay, ctx.clock.previousDt);
        // warmFlag is 1 only for a counter below 1, so the product is 1 only once both histories
        // are warm.
        u.warm = warmFlag(reveal_.warm) * warmFlag(inputStabiliser_.warm);
        // The pictures passed are the targets at the pair's index and at index ^ 1.
        reveal_.draw(*ctx.quad, stabilised.targets[stabilised.index].texture,
                     stabilised.targets[stabilised.index ^ 1].texture, u);
    }
}

void FieldPasses::runFields(FrameContext& ctx, FieldTargets& fields) {
#if defined(ORVO_TEST_HOOKS)
    // The reference chain replaces mask through physics, but the inertia pre-filter still runs
    // after it.
    if (referenceChain) {
        referenceChain(ctx, fields);
        runInertiaPrefilter(ctx, fields);
        return;
    }
#endif
    // The motion pass draws the mask pass too, from the same input samples.
    if (features_.motionPass) {
        // The motion pass writes the mask target too, so only the blurs are left for mask_.
        motion_.draw(ctx, fields);
        mask_.drawBlurs(ctx, fields);
    } else {
        mask_.draw(ctx, fields);
    }
    fieldStabiliser_.draw(ctx, fields);
    physics_.draw(ctx, fields);
    runInertiaPrefilter(ctx, fields);
}

void FieldPasses::runInertiaPrefilter(FrameContext& ctx, FieldTargets& fields) {
#if defined(ORVO_TEST_HOOKS)
    if (forceInertiaPrefilter) ctx.inertiaPrefilter = *forceInertiaPrefilter;
#endif
    // It needs the frame's flag, a positive inertia, an allocated inertia target and a ready
    // program; any one missing skips the pre-filter.
    if (ctx.inertiaPrefilter && ctx.params.inertia > 0.0f && fields.inertia.allocated() && inertiaPrefilter_.ready())
        inertiaPrefilter_.draw(ctx, fields);
}

}  // namespace orvo
