// Debris: 96 GPU-simulated pieces that break off the effect picture, with the per-frame
// decision, the set-up of programs and textures, and the passes of an active frame.
#pragma once

#include "pipeline/frame_context.h"
#include "pipeline/render_target.h"

class FXBase;

namespace orvo {

class Debris {
public:
    explicit Debris(FXBase& owner) : owner_(owner) {}

    // Whether debris runs this frame (Material not "None", Debris above 0.001 and the set-up at
    // the working size succeeded).
    bool decideActive(FrameContext& ctx);
    // The debris source target the main pass draws into on an active frame.
    RenderTarget* sourceTarget() const;
    // Simulation, atlas and render passes; ends with the composite into the bound framebuffer.
    void run(FrameContext& ctx);
    void release();

private:
    FXBase& owner_;
};

}  // namespace orvo
