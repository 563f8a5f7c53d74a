// The frame pipeline of an effect of the family: it owns everything a frame draws with apart
// from the kit's effect program and quad (the fields and their passes, the effect memory, the
// debris, the render-scale target and the blit) and runs the eight stages of a frame in order.
// The FFGL adapter (FXBase) holds one, hands it the frame's input and parameter values, and
// releases it at GL de-initialisation.
#pragma once

#include "diagnostics/perf_log.h"
#include "ffgl/ffgl_abi.h"
#include "ffgl/kit_uniforms.h"
#include "frame/effect_configuration.h"
#include "frame/frame_hooks.h"
#include "gl/pass_program.h"
#include "gl/screen_quad.h"
#include "gl/shader.h"
#include "gl/shared_target_pool.h"
#include "pipeline/field_targets.h"
#include "pipeline/frame_context.h"

#include <memory>
#include <string>

namespace orvo {

class FieldPasses;
class EffectMemory;
class Debris;
class FlowDrift;

// What the adapter hands one frame.
struct FrameRequest {
    const ffgl::FFGLTextureStruct* input = nullptr;  // the host's input picture
    int reportedWidth = 0;   // the viewport the host reported: the fields follow its aspect
    int reportedHeight = 0;
    FrameParams params;      // the framework parameters' values
    double now = 0.0;        // plugin clock, seconds
    float barPhase = 0.0f;   // host bar phase, 0..1
    ffglqs::KitUniforms kit; // the kit's uniforms, for the effect program's variants
};

class FramePipeline {
public:
    FramePipeline(EffectConfigurationRef configuration, std::string pluginName);
    ~FramePipeline();
    FramePipeline(const FramePipeline&) = delete;
    FramePipeline& operator=(const FramePipeline&) = delete;

    // GL initialisation, after the kit built the effect program: the pass programs in a fixed
    // order; the first failure stops the sequence.
    bool compile();
    // GL de-initialisation: every program and target, with the context current.
    void release();

    // One frame into the framebuffer the host bound. effectProgram is the kit's; the main pass
    // sends the request's kit uniforms to it, or to the off-switch program when that draws.
    // False, drawing nothing, for an input the frame cannot use or field targets that cannot be had.
    bool run(const FrameRequest& request, ffglex::FFGLShader& effectProgram, const ffglex::FFGLScreenQuad& quad,
             FrameHooks& hooks);

    // State for tests, tools and benchmarks.
    const EffectConfiguration& configuration() const { return *configuration_; }
    const FieldTargets& fieldTargets() const { return fields_; }
    FieldPasses& fieldPasses() { return *fieldPasses_; }
    const FieldPasses& fieldPasses() const { return *fieldPasses_; }
    const EffectMemory& memory() const { return *memory_; }
    const Debris& debris() const { return *debris_; }
    Debris& debris() { return *debris_; }
    const SharedTargetSlot& renderScaleSlot() const { return renderScaleSlot_; }
    float timeStep() const { return timer_.lastDt(); }
    const FrameContext& lastFrame() const { return lastFrame_; }

private:
    // The "main" stage's destination: the host's framebuffer (no target), the debris source
    // target or the render-scale target.
    struct MainDestination {
        const RenderTarget* target = nullptr;
        bool scaled = false;        // the render-scale target: the blit follows
        bool debrisActive = false;  // the debris source target: the debris passes follow
    };
    MainDestination chooseMainDestination(FrameContext& ctx);
    void drawMainPass(const FrameContext& ctx, ffglex::FFGLShader& effectProgram, const MainDestination& destination,
                      float beatClock, FrameHooks& hooks);
    void drawBlit(const FrameContext& ctx);
    // The frame's flow drift, after the fields, for every variant of the effect program to read.
    void drawFlowDrift(FrameContext& ctx, const FrameRequest& request);

    EffectConfigurationRef configuration_;
    FieldTargets fields_;
    std::unique_ptr<FieldPasses> fieldPasses_;
    std::unique_ptr<EffectMemory> memory_;
    std::unique_ptr<Debris> debris_;
    std::unique_ptr<FlowDrift> drift_;  // when the effect reads the drift
    SharedTargetSlot renderScaleSlot_;
    ffglex::FFGLShader offSwitchProgram_;  // when the effect has off switches and it compiled
    PassProgram blitProgram_;
    bool blitFailed_ = false;  // not retried until release()
    FrameTimer timer_;  // the one clock between frames
    BeatClock beatClock_;
    FrameContext lastFrame_;
    diagnostics::PerfLog perfLog_;
};

}  // namespace orvo
