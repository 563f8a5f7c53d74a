/*
 * Wraps one in-process instance with its input texture and framebuffer for host-style tests,
 * advancing its own time by 1/60 s per frame from 0. Also counts pixels that break the
 * premultiplied rule.
 */
#include "support/host_rig.h"

#include "framework/fx_base.h"
#include "support/gl_test_context.h"
#include "support/in_process_plugin.h"
#include "support/loaded_module.h"

namespace orvo::test {

bool HostRig::create(int width, int height) {
    return ensureGLContext() && instance.instantiate(inProcessHost(), width, height) &&
           input.create(performerImage(width, height)) && output.create(width, height);
}

bool HostRig::create(const host::Image& picture) {
    return ensureGLContext() && instance.instantiate(inProcessHost(), picture.width, picture.height) &&
           input.create(picture) && output.create(picture.width, picture.height);
}

FXBase* HostRig::fx() { return pluginObject<FXBase>(instance); }

bool HostRig::set(const char* name, float value) { return instance.setParameter(parameterIndex(name), value); }

// The time is set before it advances, so the first frame after create draws at 0.
ffgl::FFResult HostRig::frame() {
    instance.setTime(time);
    time += 1.0 / 60.0;
    return instance.processFrame(input, output);
}

bool HostRig::resizeOutput(int width, int height) {
    return instance.resize(width, height) && output.create(width, height);
}

// Only the input changes; the instance and the framebuffer keep their size.
bool HostRig::resizeInput(int width, int height, int hardwareWidth, int hardwareHeight) {
    return input.create(performerImage(width, height), hardwareWidth, hardwareHeight);
}

void HostRig::release() {
    instance.deinstantiate();
    input.release();
    output.release();
}

int invalidPremultipliedPixels(const host::Image& image) {
    int invalid = 0;
    // i + 3 < size stops before any trailing partial pixel. The three comparisons are or-ed, so a
    // pixel counts once however many channels exceed alpha.
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        invalid += image.rgba[i] > image.rgba[i + 3] || image.rgba[i + 1] > image.rgba[i + 3] ||
                   image.rgba[i + 2] > image.rgba[i + 3];
    return invalid;
}

}  // namespace orvo::test
