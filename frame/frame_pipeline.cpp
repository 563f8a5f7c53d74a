// The frame pipeline: eight stages in a fixed order, each a measurement point of the pass timer.
#include "framework/fx_base.h"

#include "debris/debris.h"
#include "diagnostics/pass_timer.h"
#include "gl/gl_debug.h"
#include "pipeline/effect_memory.h"
#include "pipeline/field_passes.h"
#include "pipeline/stage_finish.h"

using namespace orvo;
using ffgl::FF_FAIL;
using ffgl::FF_SUCCESS;

namespace {

using namespace diagnostics;

// Debug builds: every stage a KHR_debug group named as the pass-time line names it.
class StageGroups {
public:
    ~StageGroups() { leave(); }
    void enter(PassSection stage) {
        leave();
        if (!debugGroupsAvailable()) return;
        glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, 0, -1, kPassSectionNames[stage]);
        open_ = true;
    }
    void leave() {
        if (open_) glPopDebugGroup();
        open_ = false;
    }

private:
    bool open_ = false;
};

void markStage(PassSection stage, StageGroups& groups) {
#if !defined(NDEBUG)
    groups.enter(stage);
#endif
    diagnostics::PassTimer::process().mark(stage);
#if defined(ORVO_BENCH_STAGE_FINISH)
    stageFinishMark(stage);
#endif
}

}  // namespace

ffgl::FFResult FXBase::Render(ffgl::ProcessOpenGLStruct* frame) {
    if (!frame || frame->numInputTextures < 1 || !frame->inputTextures || !frame->inputTextures[0]) return FF_FAIL;
    const ffgl::FFGLTextureStruct& input = *frame->inputTextures[0];
    // An empty picture has nothing to draw, and its maxUV of 0 would divide the shaders' i_uv by 0.
    if (input.Width == 0 || input.Height == 0) return FF_FAIL;

    FrameContext ctx;
    ctx.quad = &quad;
    ctx.hostInput = ctx.input = input.Handle;
    ctx.inputHardwareWidth = static_cast<int>(input.HardwareWidth);
    ctx.inputHardwareHeight = static_cast<int>(input.HardwareHeight);
    ctx.maxUV[0] = input.HardwareWidth ? static_cast<float>(input.Width) / static_cast<float>(input.HardwareWidth) : 1.0f;
    ctx.maxUV[1] =
        input.HardwareHeight ? static_cast<float>(input.Height) / static_cast<float>(input.HardwareHeight) : 1.0f;

    // Fields follow the aspect of the viewport the host reported.
    ctx.fieldHeight = fieldHeight(static_cast<int>(viewport_.width), static_cast<int>(viewport_.height));
    ctx.fieldTexel[1] = 1.0f / static_cast<float>(ctx.fieldHeight);
    if (!fields_.ensure(kFieldWidth, ctx.fieldHeight, motionPass, genericInertia, &lastFrameTime_)) return FF_FAIL;

    ctx.params = readParams();
    ctx.fields = &fields_;
    ctx.motionField = motionPass;
    ctx.autoMaterial = autoMaterial;
    ctx.beatClock = beatClock_.peek(barPhase_);
    ctx.sendKitUniforms = [this](ffglex::FFGLShader& program) {
        SendStandardUniforms(program);
        SendParams(program);
    };
    glGetIntegerv(GL_VIEWPORT, ctx.hostViewport);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &ctx.hostDrawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &ctx.hostReadFramebuffer);
    // Every pass returns to these bindings and the quad's vertex array stays bound until the
    // frame ends: the passes need not ask the driver for either.
    KnownFramebufferBindings hostFramebuffers(ctx.hostDrawFramebuffer, ctx.hostReadFramebuffer);
    ffglex::ScopedQuadVertexArray quadVertexArray(quad);
    perfLog_.beginFrame();
    StageGroups stageGroups;

    ctx.scale = renderScaleFactor(ctx.params.renderScale, ctx.hostViewport[2], ctx.hostViewport[3]);
    ctx.working = workingSize(ctx.hostViewport[2], ctx.hostViewport[3], ctx.scale);
    ctx.inertiaPrefilter = inertiaPrefilterWanted(genericInertia, ctx.working);
    ctx.now = static_cast<double>(time_);
    ctx.previousDt = ctx.dt = dt_;
    ctx.revealActive = motionReveal && ctx.params.motionMode > 0.5f && ctx.params.motion > 0.001f;

    markStage(kPassStab, stageGroups);
    fieldPasses_->runStab(ctx);

    markStage(kPassFields, stageGroups);
    fieldPasses_->runFields(ctx, fields_, &lastFrameTime_);
    dt_ = ctx.dt;
    ctx.restoreHostViewport();
    afterFieldPasses();
    if (flowDrift) drawFlowDrift(ctx);

    markStage(kPassHist, stageGroups);
    if (echoFrames > 0) memory_->runHist(ctx);
    markStage(kPassPre, stageGroups);
    if (prePass) memory_->runPre(ctx);
    markStage(kPassState, stageGroups);
    if (statePass) memory_->runState(ctx);

    markStage(kPassMain, stageGroups);
    bool offscreen = false, scaled = false, debrisActive = false;
    chooseMainDestination(ctx, &offscreen, &scaled, &debrisActive);
    drawMainPass(ctx, offscreen);

    markStage(kPassBlit, stageGroups);
    if (scaled) drawBlit(ctx);

    markStage(kPassDebris, stageGroups);
    if (debrisActive) debris_->run(ctx);
    ctx.restoreHostViewport();

#if defined(ORVO_BENCH_STAGE_FINISH)
    stageFinishMark(kPassSectionCount);
#endif
    diagnostics::PassTimer::process().report();
    perfLog_.endFrame(ctx.hostViewport[2], ctx.hostViewport[3], ctx.scale);
    lastFrame_ = ctx;
    return FF_SUCCESS;
}
