// The flow drift of the frame, drawn after the fields for every effect program that reads it.
#include "framework/fx_base.h"

#include "pipeline/flow_drift.h"

using namespace orvo;

void FXBase::drawFlowDrift(FrameContext& ctx) {
    if (!drift_ || !drift_->ready()) return;
    // The phase the effect would work out itself: its time times the uniform value of Flow.
    float rate = 1.0f;
    if (params_.flow) {
        float value[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        params_.flow->GetUniformValue(value);
        rate = value[0];
    }
    // P space follows the aspect of the main pass's resolution: the working size when it draws
    // into the render-scale target, else the kit's (the host viewport).
    const Size resolution =
        ctx.scale < 0.999f ? ctx.working : Size{static_cast<int>(viewport_.width), static_cast<int>(viewport_.height)};
    ctx.driftField = drift_->draw(ctx, time_ * rate, resolution);
    ctx.restoreHostViewport();
}
