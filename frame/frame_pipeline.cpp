// The frame pipeline's lifetime and its frame: eight stages in a fixed order, each a measurement
// point of the pass timer.
#include "frame/frame_pipeline.h"

#include "debris/debris.h"
#include "diagnostics/pass_timer.h"
#include "frame/main_pass.h"
#include "gl/gl_debug.h"
#include "pipeline/effect_memory.h"
#include "pipeline/field_passes.h"
#include "pipeline/flow_drift.h"
#include "pipeline/stage_finish.h"

namespace orvo {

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

FramePipeline::FramePipeline(EffectConfigurationRef configuration, std::string pluginName)
    : configuration_(std::move(configuration)),
      fieldPasses_(std::make_unique<FieldPasses>(configuration_->fields)),
      memory_(std::make_unique<EffectMemory>()),
      debris_(std::make_unique<Debris>()) {
    memory_->configure(configuration_->memory);
    perfLog_.setPluginName(std::move(pluginName));
}

// GL objects are gone by now (GL de-initialisation); only CPU-side state remains.
FramePipeline::~FramePipeline() = default;

bool FramePipeline::compile() {
    const EffectConfiguration& c = *configuration_;
    if (!fieldPasses_->compileFieldPrograms()) return false;
    if (!memory_->compileStateAndPrePrograms(c.statePass, c.prePass)) return false;
    if (c.memory.echoFrames > 0 && !memory_->compileEchoProgram()) return false;
    if (!fieldPasses_->compileStabiliserAndPhysicsPrograms()) return false;
    if (c.flowDrift) {
        if (!drift_) drift_ = std::make_unique<FlowDrift>();
        if (!drift_->compile()) return false;
    }
    // Only a saving: without it the effect program draws every frame (its failure is reported).
    if (c.offSwitchPass) offSwitchProgram_.Compile(c.offSwitchPass);
    return true;
}

void FramePipeline::release() {
    fieldPasses_->release();
    if (drift_) drift_->releaseAll();
    offSwitchProgram_.FreeGLResources();
    memory_->release();
    debris_->release();
    fields_.release();
    renderScaleSlot_.Release();
    blitProgram_.release();
    blitFailed_ = false;
    perfLog_.releaseGL();
}

bool FramePipeline::run(const FrameRequest& request, ffglex::FFGLShader& effectProgram,
                        const ffglex::FFGLScreenQuad& quad, FrameHooks& hooks) {
    const EffectConfiguration& c = *configuration_;
    if (!request.input) return false;
    const ffgl::FFGLTextureStruct& input = *request.input;
    // An empty picture has nothing to draw, and its maxUV of 0 would divide the shaders' i_uv by 0.
    if (input.Width == 0 || input.Height == 0) return false;

    FrameContext ctx;
    ctx.quad = &quad;
    ctx.hostInput = ctx.input = input.Handle;
    ctx.inputHardwareWidth = static_cast<int>(input.HardwareWidth);
    ctx.inputHardwareHeight = static_cast<int>(input.HardwareHeight);
    ctx.maxUV[0] = input.HardwareWidth ? static_cast<float>(input.Width) / static_cast<float>(input.HardwareWidth) : 1.0f;
    ctx.maxUV[1] =
        input.HardwareHeight ? static_cast<float>(input.Height) / static_cast<float>(input.HardwareHeight) : 1.0f;

    // Fields follow the aspect of the viewport the host reported.
    ctx.fieldHeight = fieldHeight(request.reportedWidth, request.reportedHeight);
    ctx.fieldTexel[1] = 1.0f / static_cast<float>(ctx.fieldHeight);
    bool fieldsRestarted = false;
    if (!fields_.ensure(kFieldWidth, ctx.fieldHeight, c.fields.motionPass, c.fields.genericInertia, &fieldsRestarted))
        return false;
    // The frame's clock, once: the field histories' first step after a restart is the default.
    if (fieldsRestarted) timer_.restartStep();
    ctx.clock = timer_.tick(request.now);

    ctx.params = request.params;
    ctx.fields = &fields_;
    ctx.motionField = c.fields.motionPass;
    ctx.autoMaterial = c.autoMaterial;
    ctx.beatClock = beatClock_.peek(request.barPhase);
    ctx.kit = &request.kit;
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
    ctx.inertiaPrefilter = inertiaPrefilterWanted(c.fields.genericInertia, ctx.working);
    ctx.revealActive = c.fields.motionReveal && ctx.params.motionMode > 0.5f && ctx.params.motion > 0.001f;
    // With every off switch at 0 the program without their parts draws the same picture.
    ctx.offSwitchProgram =
        offSwitchProgram_.IsReady() && request.kit.params && offSwitchesAtZero(c, *request.kit.params);

    markStage(kPassStab, stageGroups);
    fieldPasses_->runStab(ctx);

    markStage(kPassFields, stageGroups);
    fieldPasses_->runFields(ctx, fields_);
    hooks.afterFieldPasses();
    if (c.flowDrift) drawFlowDrift(ctx, request);

    markStage(kPassHist, stageGroups);
    if (c.memory.echoFrames > 0) memory_->runHist(ctx);
    markStage(kPassPre, stageGroups);
    if (c.memory.prePass) memory_->runPre(ctx);
    markStage(kPassState, stageGroups);
    if (c.memory.statePass) memory_->runState(ctx);

    markStage(kPassMain, stageGroups);
    const MainDestination destination = chooseMainDestination(ctx);
    // The main pass advances the beat clock; the passes before it read the value it had.
    drawMainPass(ctx, effectProgram, destination, beatClock_.advance(request.barPhase), hooks);

    markStage(kPassBlit, stageGroups);
    if (destination.scaled) drawBlit(ctx);

    markStage(kPassDebris, stageGroups);
    if (destination.debrisActive) debris_->run(ctx);

#if defined(ORVO_BENCH_STAGE_FINISH)
    stageFinishMark(kPassSectionCount);
#endif
    diagnostics::PassTimer::process().report();
    perfLog_.endFrame(ctx.hostViewport[2], ctx.hostViewport[3], ctx.scale);
    ctx.kit = nullptr;  // the request's, gone with the frame
    lastFrame_ = ctx;
    return true;
}

}  // namespace orvo
