// The flow drift of the frame, drawn after the fields for every effect program that reads it.
#include "frame/frame_pipeline.h"

#include "pipeline/flow_drift.h"

namespace orvo {

void FramePipeline::drawFlowDrift(FrameContext& ctx, const FrameRequest& request) {
    if (!drift_ || !drift_->ready()) return;
    // The phase the effect would work out itself: its time times the uniform value of Flow.
    const float phase = static_cast<float>(ctx.clock.now) * ctx.params.flowRate;
    // P space follows the aspect of the main pass's resolution: the working size when it draws
    // into the render-scale target, else the kit's (the host viewport).
    const Size resolution = ctx.scale < 0.999f ? ctx.working : Size{request.reportedWidth, request.reportedHeight};
    ctx.driftField = drift_->draw(ctx, phase, resolution);
}

}  // namespace orvo
