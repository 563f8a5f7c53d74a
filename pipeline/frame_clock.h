// The frame's clock: worked out once at the start of a frame and handed to every stage by value
// in the frame context. The frame pipeline's FrameTimer keeps the frame's time between frames;
// the passes and field stages read the clock from the context and never step it.
#pragma once

#include "pipeline/frame_math.h"

namespace orvo {

struct FrameClock {
    double now = 0.0;                     // plugin clock, seconds
    float dt = kDefaultTimeStep;          // this frame's time step, seconds
    float previousDt = kDefaultTimeStep;  // the previous frame's step: the histories drawn before the physics
};

class FrameTimer {
public:
    // This frame's clock at plugin time now; now becomes the previous frame's time.
    FrameClock tick(double now);
    // The field histories restarted: the next step is the default one. The previous step stays.
    void restartStep() { lastTime_ = -1.0; }
    // The step of the latest tick (the default before the first).
    float lastDt() const { return lastDt_; }

private:
    double lastTime_ = -1.0;  // plugin clock at the latest tick; -1: none since the last restart
    float lastDt_ = kDefaultTimeStep;
};

}  // namespace orvo
