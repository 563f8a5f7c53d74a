/*
 * Shared helpers for the cases. Each open or create step prints its own error through fail and
 * returns false, so a case only needs to return 1. OutputRig::create builds the input frames and
 * the host framebuffer before it instantiates; release tears the instance down first, then the
 * input and the output.
 */
#include "case_support.h"

#include "plugin_entry.h"

#include <cstdio>

namespace orvo::bench {

int fail(const std::string& message) {
    std::fprintf(stderr, "orvo-bench: %s\n", message.c_str());
    return 1;
}

bool openContext(host::HeadlessContext& context) {
    if (context.create()) return true;
    fail("no headless OpenGL context: " + context.error());
    return false;
}

bool openPlugin(BenchPlugin& plugin, const std::string& path) {
    std::string error;
    if (plugin.open(path, &error)) return true;
    fail(error);
    return false;
}

bool stageTimesReadable(const char* caseName) {
    double probe[kStageCount];
    // The probe's values are discarded; all that matters is whether per-stage times can be read at
    // all.
    if (lastStageMilliseconds(probe)) return true;
    fail(std::string("the ") + caseName + " case needs orvo-bench-stages");
    return false;
}

std::string sizeText(const Size& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

std::vector<const Look*> selectedLooks(const Options& options) {
    std::vector<const Look*> looks;
    // "debris" selects the debris look alone, "default" the default look alone, and any other
    // value both, default first.
    if (options.looks != "debris") looks.push_back(&defaultLook());
    if (options.looks != "default") looks.push_back(&debrisLook());
    return looks;
}

std::vector<Size> sizesOr(const Options& options, std::vector<Size> fallback) {
    return options.sizes.empty() ? fallback : options.sizes;
}

bool OutputRig::create(BenchPlugin& plugin, Size s, const Look& look, int frames) {
    size = s;
    if (!input.create(s.width, s.height, frames) || !output.create(s.width, s.height)) {
        fail("cannot create the input or the host framebuffer at " + sizeText(s));
        return false;
    }
    std::string error;
    if (!plugin.instantiate(instance, s.width, s.height, look.settings, &error)) {
        fail(error);
        return false;
    }
    return true;
}

void OutputRig::release() {
    instance.deinstantiate();
    input.release();
    output.release();
}

}  // namespace orvo::bench
