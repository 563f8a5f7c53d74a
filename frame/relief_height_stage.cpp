// The relief height of the frame, drawn after the fields for every effect program that reads it.
#include "frame/frame_pipeline.h"

#include "pipeline/relief_height.h"

namespace orvo {

void FramePipeline::drawReliefHeight(FrameContext& ctx, const FrameRequest& request) {
    if (!reliefHeight_ || !reliefHeight_->ready()) return;
    // The main pass's resolution, as for the drift: the working size when it draws into the
    // render-scale target, else the host viewport the kit reports.
    const Size size = ctx.scale < 0.999f ? ctx.working : Size{request.reportedWidth, request.reportedHeight};
    ctx.reliefField = reliefHeight_->draw(ctx, size, reliefRadius(request.params.reliefSmooth));
}

}  // namespace orvo
