/*
 * Steps the frame timer: each tick hands out this frame's step and the previous one, then
 * remembers both.
 */
#include "pipeline/frame_clock.h"

namespace orvo {

FrameClock FrameTimer::tick(double now) {
    FrameClock clock;
    clock.now = now;
    clock.previousDt = lastDt_;
    clock.dt = frameTimeStep(now, lastTime_);
    lastTime_ = now;
    lastDt_ = clock.dt;
    return clock;
}

}  // namespace orvo
