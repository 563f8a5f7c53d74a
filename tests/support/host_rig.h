// One plugin instance as a host drives it through plugMain: its own input picture and host
// framebuffer, both of which can change size between frames, and the check a host can make of
// every pixel it gets back.
#pragma once

#include "host/image.h"
#include "host/plugin_host.h"

class FXBase;

namespace orvo::test {

struct HostRig {
    host::PluginInstance instance;
    host::InputTexture input;
    host::HostFramebuffer output;
    double time = 0.0;

    // The in-process plugin at w x h with a keyed performer as input. False when any part is missing.
    bool create(int width, int height);
    // The same at the picture's size with the picture as input.
    bool create(const host::Image& picture);
    // Parameter by name; option parameters take their label index.
    bool set(const char* name, float value);
    // One frame 1/60 s after the last.
    ffgl::FFResult frame();
    // FF_RESIZE and a host framebuffer of the new size.
    bool resizeOutput(int width, int height);
    // A new input picture of width x height inside an allocation of hardwareWidth x hardwareHeight.
    bool resizeInput(int width, int height, int hardwareWidth, int hardwareHeight);
    // Deinstantiates and releases the textures.
    void release();
    // The in-process plugin object behind the instance.
    FXBase* fx();
};

// Pixels whose colour is above their alpha: not valid premultiplied colour.
int invalidPremultipliedPixels(const host::Image& image);

}  // namespace orvo::test
