// One measured host frame: the CPU clock around FF_PROCESS_OPENGL with every GL command finished
// before and after (timer queries do not time a software renderer), plus the per-stage times
// when the program can read them.
#pragma once

#include "demo_input.h"
#include "plugin_entry.h"

#include "host/plugin_host.h"

namespace orvo::bench {

struct FrameTiming {
    bool ok = false;
    double ms = 0.0;
    bool hasStages = false;
    double stageMs[kStageCount] = {};
};

// Milliseconds on a monotonic clock.
double nowMs();

// Shows frame i of the input, sets the plugin clock to its time and draws it into output.
FrameTiming runTimedFrame(host::PluginInstance& instance, DemoInput& input, const host::HostFramebuffer& output,
                          int frame);

}  // namespace orvo::bench
