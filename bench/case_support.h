// What the cases share: the context, the looks asked for, and one output size with its input
// frames, host framebuffer and instance.
#pragma once

#include "bench_options.h"
#include "bench_plugin.h"
#include "demo_input.h"

#include "host/headless_context.h"
#include "host/plugin_host.h"

#include <memory>
#include <string>
#include <vector>

namespace orvo::bench {

// Prints "orvo-bench: message" on standard error; returns 1 (the exit status of a failed case).
int fail(const std::string& message);

// Creates the headless context (current on this thread); false after printing why.
bool openContext(host::HeadlessContext& context);
// Opens the plugin of path ("" for the linked-in one); false after printing why.
bool openPlugin(BenchPlugin& plugin, const std::string& path);

// Whether this program reads per-stage times (orvo-bench-stages); false after printing why.
bool stageTimesReadable(const char* caseName);

std::vector<const Look*> selectedLooks(const Options& options);
// The sizes asked for, or the fallback when none were.
std::vector<Size> sizesOr(const Options& options, std::vector<Size> fallback);

// One output size: demo input frames, the host framebuffer and one instance with a look.
struct OutputRig {
    Size size;
    DemoInput input;
    host::HostFramebuffer output;
    host::PluginInstance instance;
    int nextFrame = 0;

    // Renders `frames` input frames and instantiates; false after printing why.
    bool create(BenchPlugin& plugin, Size s, const Look& look, int frames);
    void release();
};

}  // namespace orvo::bench
