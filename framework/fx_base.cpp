// FXBase as the FFGL adapter: the optional features, GL initialisation and de-initialisation,
// the frame handed to the pipeline, and the plugin clock.
#include "framework/fx_base.h"

#include "ffgl/plugin_clock.h"
#include "ffgl/plugin_info.h"

// The main pass draws the effect program or its off-switch variant and sends the kit's uniforms
// to the one it draws.
FXBase::FXBase() : configuration_(std::make_shared<const orvo::EffectConfiguration>()) {
    SetKitUniformsSentByRender();
}

// GL objects are gone by now (GL de-initialisation); only CPU-side state remains.
FXBase::~FXBase() = default;

void FXBase::EnableState(float scale, int iterations) {
    memoryRequested_.statePass = true;
    memoryRequested_.stateScale = scale;
    memoryRequested_.stateIterations = iterations < 1 ? 1 : iterations;
}

void FXBase::EnableHistory(int frames, float scale, float interval) {
    memoryRequested_.echoFrames = frames < 0 ? 0 : (frames > 4 ? 4 : frames);
    memoryRequested_.echoScale = scale;
    memoryRequested_.echoInterval = interval;
}

void FXBase::EnablePre(float scale, double pixelBudget, int fixedWidth, int fixedHeight) {
    memoryRequested_.prePass = true;
    memoryRequested_.preScale = scale;
    memoryRequested_.prePixelBudget = pixelBudget;
    memoryRequested_.preFixedSize[0] = fixedWidth;
    memoryRequested_.preFixedSize[1] = fixedHeight;
}

ffgl::FFResult FXBase::Init() {
    // The effect program is built by the kit; an effect that never called setupEffect has none.
    return pipeline_ && pipeline_->compile() ? ffgl::FF_SUCCESS : ffgl::FF_FAIL;
}

ffgl::FFResult FXBase::Clean() {
    if (pipeline_) pipeline_->release();
    return ffgl::FF_SUCCESS;
}

ffgl::FFResult FXBase::Render(ffgl::ProcessOpenGLStruct* frame) {
    if (!pipeline_ || !frame || frame->numInputTextures < 1 || !frame->inputTextures || !frame->inputTextures[0])
        return ffgl::FF_FAIL;
    orvo::FrameRequest request;
    request.input = frame->inputTextures[0];
    request.reportedWidth = static_cast<int>(viewport_.width);
    request.reportedHeight = static_cast<int>(viewport_.height);
    request.params = readParams();
    request.now = static_cast<double>(time_);
    request.barPhase = barPhase_;
    request.kit = GetKitUniforms();
    return pipeline_->run(request, shader, quad, *this) ? ffgl::FF_SUCCESS : ffgl::FF_FAIL;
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
