// FXBase lifecycle: construction, GL initialisation of the pass programs, GL de-initialisation,
// destruction and the plugin clock.
#include "framework/fx_base.h"

#include "debris/debris.h"
#include "diagnostics/pass_timer.h"
#include "ffgl/plugin_info.h"
#include "ffgl/plugin_clock.h"
#include "pipeline/effect_memory.h"
#include "pipeline/field_passes.h"
#include "pipeline/flow_drift.h"

FXBase::FXBase() {
    memory_ = std::make_unique<orvo::EffectMemory>();
    debris_ = std::make_unique<orvo::Debris>();
    if (const CFFGLPluginInfo* info = GetRegisteredPluginInfo()) perfLog_.setPluginName(info->GetName());
}

// GL objects are gone by now (GL de-initialisation); only CPU-side state remains.
FXBase::~FXBase() = default;

void FXBase::EnableState(float scale, int iterations) {
    statePass = true;
    stateScale = scale;
    stateIterations = iterations < 1 ? 1 : iterations;
}

void FXBase::EnableHistory(int frames, float scale, float interval) {
    echoFrames = frames < 0 ? 0 : (frames > 4 ? 4 : frames);
    echoScale = scale;
    echoInterval = interval;
}

void FXBase::EnablePre(float scale, double pixelBudget, int fixedWidth, int fixedHeight) {
    prePass = true;
    preScale = scale;
    prePixelBudget = pixelBudget;
    preFixedSize[0] = fixedWidth;
    preFixedSize[1] = fixedHeight;
}

orvo::EffectMemorySettings FXBase::memorySettings() const {
    orvo::EffectMemorySettings s;
    s.echoFrames = echoFrames;
    s.echoScale = echoScale;
    s.echoInterval = echoInterval;
    s.prePass = prePass;
    s.preScale = preScale;
    s.prePixelBudget = prePixelBudget;
    s.preFixedSize[0] = preFixedSize[0];
    s.preFixedSize[1] = preFixedSize[1];
    s.statePass = statePass;
    s.stateScale = stateScale;
    s.stateIterations = stateIterations;
    return s;
}

ffgl::FFResult FXBase::Init() {
    // The effect program is built by the kit; the pass programs follow in a fixed order and the
    // first failure stops the sequence (the kit then de-initialises everything).
    if (!fieldPasses_)
        fieldPasses_ = std::make_unique<orvo::FieldPasses>(orvo::FieldFeatures{motionPass, motionReveal, genericInertia});
    if (!fieldPasses_->compileFieldPrograms()) return ffgl::FF_FAIL;
    memory_->configure(memorySettings());
    if (!memory_->compileStateAndPrePrograms(statePassDescriptor_, prePassDescriptor_))
        return ffgl::FF_FAIL;
    if (echoFrames > 0 && !memory_->compileEchoProgram()) return ffgl::FF_FAIL;
    if (!fieldPasses_->compileStabiliserAndPhysicsPrograms()) return ffgl::FF_FAIL;
    if (flowDrift) {
        if (!drift_) drift_ = std::make_unique<orvo::FlowDrift>();
        if (!drift_->compile()) return ffgl::FF_FAIL;
    }
    return ffgl::FF_SUCCESS;
}

ffgl::FFResult FXBase::Clean() {
    if (fieldPasses_) fieldPasses_->release();
    if (drift_) drift_->releaseAll();
    memory_->release();
    debris_->release();
    fields_.release();
    renderScaleSlot_.Release();
    renderScaleSize_ = {};
    blitProgram_.release();
    blitFailed_ = false;
    perfLog_.releaseGL();
    return ffgl::FF_SUCCESS;
}

void FXBase::UpdateClock() {
    const orvo::ClockReading r =
        orvo::demoClockEnabled()
            ? orvo::demoClockStep(GetHostTime(), previousClockTime_)
            : wallClock_.step(orvo::wallClockNow());
    time_ = r.time;
    deltaTime_ = r.deltaTime;
    previousClockTime_ = r.time;
}
