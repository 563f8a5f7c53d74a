/*
 * Renders the demo frames once on the CPU and re-uploads one of them into the single input texture
 * on each show; show wraps, so with 3 frames, frame 7 shows frame 1.
 */
#include "demo_input.h"

#include "demo_clip.h"

namespace orvo::bench {

bool DemoInput::create(int width, int height, int frames) {
    release();
    for (int i = 0; i < frames; ++i) frames_.push_back(demo::renderDemoFrame(width, height, seconds(i)));
    return !frames_.empty() && texture_.create(frames_.front());
}

void DemoInput::release() {
    texture_.release();
    frames_.clear();
}

bool DemoInput::show(int frame) {
    if (frames_.empty()) return false;
    return texture_.update(frames_[static_cast<size_t>(frame) % frames_.size()]);
}

}  // namespace orvo::bench
