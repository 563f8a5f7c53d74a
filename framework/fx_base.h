// FXBase ("OrvoFX"): the base of every effect of the family. A concrete effect registers its
// own parameters, turns on the optional features it wants, and calls setupEffect once; FXBase
// adds the common parameter block, assembles the effect shader, compiles the pass programs when
// the host provides a GL context, runs the frame pipeline, and releases everything when the
// context goes away.
#pragma once

#include "diagnostics/perf_log.h"
#include "ffgl/qs_plugin.h"
#include "framework/effect_assembly.h"
#include "pipeline/field_targets.h"
#include "pipeline/frame_context.h"
#include "gl/pass_program.h"
#include "pipeline/effect_memory.h"
#include "gl/shared_target_pool.h"

#include <functional>
#include <memory>
#include <string>

namespace orvo {
class FieldPasses;
class FlowDrift;
class Debris;
}  // namespace orvo

#if defined(ORVO_TEST_HOOKS)
namespace orvo::testing {
// When set, setupEffect builds an effect from what this returns for its source (a test's variant
// of a shipped effect); an empty function builds from the source again.
void setEffectSourceEdit(std::function<std::string(const std::string&)> edit);
}  // namespace orvo::testing
#endif

class FXBase : public ffglqs::Effect {
public:
    FXBase();
    ~FXBase() override;

    // Configuration, fixed at construction.
    int autoMaterial = 0;           // debris material row used when Material is "Auto"
    bool brandOverlay = false;
    bool motionPass = false;        // motion history pass runs
    bool motionReveal = false;      // FX_MOTION_REVEAL; reveal history
    bool genericInertia = false;    // FX_GENERIC_INERTIA; inertia pre-filter
    bool flowDrift = false;         // the source reads flowDrift: the drift pass runs
    bool statePass = false;
    bool prePass = false;
    int echoFrames = 0;             // echo history depth, 0 = off
    float echoScale = 0.5f;
    float echoInterval = 0.1f;      // seconds between echo captures
    float preScale = 0.5f;
    double prePixelBudget = 1036800.0;
    int preFixedSize[2] = {0, 0};   // width 0: not fixed
    float stateScale = 1.0f;
    int stateIterations = 1;

    // The assembled effect text and, when enabled, the pre-pass and state-pass texts.
    const orvo::framework::AssembledText& GetEffectText() const { return effectText_; }
    const orvo::framework::AssembledText& GetPrePassText() const { return prePassText_; }
    const orvo::framework::AssembledText& GetStatePassText() const { return statePassText_; }
    // The pre and state variants of the effect program as passes; null when off.
    const orvo::PassDescriptorRef& GetPrePass() const { return prePassDescriptor_; }
    const orvo::PassDescriptorRef& GetStatePass() const { return statePassDescriptor_; }

    // Framework state visible to tests and benchmarks.
    const orvo::FieldTargets& GetFieldTargets() const { return fields_; }
    const orvo::SharedTargetSlot& GetRenderScaleSlot() const { return renderScaleSlot_; }
    float GetTimeStep() const { return dt_; }
    const orvo::FrameContext& GetLastFrame() const { return lastFrame_; }
    orvo::EffectMemory* GetEffectMemory() const { return memory_.get(); }
    orvo::Debris* GetDebris() const { return debris_.get(); }
    orvo::FieldPasses* GetFieldPasses() const { return fieldPasses_.get(); }

protected:
    // The one set-up call of a derived effect, at the end of its constructor.
    void setupEffect(const std::string& source, int make3D, int autoMaterial, int maskPreset);

    // Optional features; call before setupEffect.
    void EnableState(float scale = 1.0f, int iterations = 1);
    void EnableHistory(int frames, float scale = 0.5f, float interval = 0.1f);
    void EnablePre(float scale = 0.5f, double pixelBudget = 1036800.0, int fixedWidth = 0, int fixedHeight = 0);
    void EnableBrand() { brandOverlay = true; }

    // Hooks for derived effects; all empty here.
    virtual void beforeMainDraw() {}
    virtual void afterMainDraw() {}
    virtual void afterFieldPasses() {}
    virtual void bindBrandUniforms(GLuint mainProgram) {}
    virtual void afterBrandDraw() {}

    ffgl::FFResult Init() override;
    ffgl::FFResult Render(ffgl::ProcessOpenGLStruct* frame) override;
    ffgl::FFResult Clean() override;
    void UpdateClock() override;

private:
    void cacheParams();
    orvo::FrameParams readParams() const;
    orvo::EffectMemorySettings memorySettings() const;

    // Frame stages.
    bool chooseMainDestination(orvo::FrameContext& ctx, bool* offscreen, bool* scaled, bool* debrisActive);
    void drawMainPass(orvo::FrameContext& ctx, bool offscreen);
    void drawBlit(const orvo::FrameContext& ctx);
    void drawFlowDrift(orvo::FrameContext& ctx);

    orvo::framework::AssembledText effectText_;
    orvo::framework::AssembledText prePassText_;
    orvo::framework::AssembledText statePassText_;
    orvo::PassDescriptorRef prePassDescriptor_;
    orvo::PassDescriptorRef statePassDescriptor_;

    // Parameters the framework reads every frame (nullptr when the effect has none of that name).
    struct ParamRefs {
        ffglqs::Param* motionMode = nullptr;
        ffglqs::Param* motion = nullptr;
        ffglqs::Param* motionSens = nullptr;
        ffglqs::Param* motionDecay = nullptr;
        ffglqs::Param* studio3D = nullptr;
        ffglqs::Param* debris = nullptr;
        ffglqs::Param* collide = nullptr;
        ffglqs::Param* ground = nullptr;
        ffglqs::Param* material = nullptr;
        ffglqs::Param* edgeSmooth = nullptr;
        ffglqs::Param* inertia = nullptr;
        ffglqs::Param* scope = nullptr;
        ffglqs::Param* maskSource = nullptr;
        ffglqs::Param* lumaKey = nullptr;
        ffglqs::Param* renderScale = nullptr;
        ffglqs::Param* delay = nullptr;
        ffglqs::Param* flow = nullptr;  // the drift's rate
    } params_;

    // Per-context state.
    orvo::FieldTargets fields_;
    std::unique_ptr<orvo::FieldPasses> fieldPasses_;
    std::unique_ptr<orvo::EffectMemory> memory_;
    std::unique_ptr<orvo::Debris> debris_;
    std::unique_ptr<orvo::FlowDrift> drift_;  // when flowDrift
    orvo::SharedTargetSlot renderScaleSlot_;
    orvo::Size renderScaleSize_;
    orvo::PassProgram blitProgram_;
    bool blitFailed_ = false;
    double lastFrameTime_ = -1.0;
    float dt_ = orvo::kDefaultTimeStep;
    orvo::BeatClock beatClock_;
    orvo::FrameContext lastFrame_;
    orvo::diagnostics::PerfLog perfLog_;

    // The demo clock's previous time (the wall clock keeps its own, in the kit's plugin).
    float previousClockTime_ = 0.0f;
};
