/*
 * Times one host frame on the steady clock between two glFinish calls, so the figure covers all
 * the GL work of that frame and none from before it, then reads the stage times when the program
 * can see them.
 */
#include "timed_frame.h"

#include <GL/glew.h>

#include <chrono>

namespace orvo::bench {

const char* const kStageNames[kStageCount] = {"stab", "fields", "hist", "pre", "state", "main", "blit", "debris"};

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

FrameTiming runTimedFrame(host::PluginInstance& instance, DemoInput& input, const host::HostFramebuffer& output,
                          int frame) {
    FrameTiming timing;
    // If showing the input or setting the clock fails, nothing is drawn and the result has ok
    // false and 0 ms.
    if (!input.show(frame) || !instance.setTime(DemoInput::seconds(frame))) return timing;
    glFinish();
    const double start = nowMs();
    timing.ok = instance.processFrame(input.texture(), output) == ffgl::FF_SUCCESS;
    glFinish();
    timing.ms = nowMs() - start;
    timing.hasStages = lastStageMilliseconds(timing.stageMs);
    return timing;
}

}  // namespace orvo::bench
