// The Gold plugin driven through plugMain for the debris tests: one instance, an input picture
// that can change every frame, and the host's framebuffer. Host time steps 1/60 s a frame; with
// the demo clock on, the plugin clock follows it.
#pragma once

#include "debris/debris.h"
#include "framework/fx_base.h"
#include "ffgl/plugin_clock.h"
#include "support/gl_test_context.h"
#include "support/in_process_plugin.h"
#include "support/gold_rig.h"  // DemoClock
#include "support/host_rig.h"

#include <gtest/gtest.h>

namespace orvo::test {

// Material option values.
enum MaterialOption { kNone = 0, kAuto = 1, kSolidOption = 3, kViscousOption = 6, kLightOption = 8, kSparksOption = 9 };

struct DebrisRig : HostRig {
    using HostRig::create;
    Debris& debris() { return fx()->pipeline().debris(); }
};

// A transparent picture with an opaque keyed disc (radius in frame heights) at (cx, cy) uv.
inline host::Image keyedDisc(int w, int h, float cx, float cy, float radius) {
    host::Image picture = solidImage(w, h, 0, 0, 0, 0);
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = (x + 0.5f) / w, v = 1.0f - (y + 0.5f) / h;  // rows top first
            const float dx = (u - cx) * aspect, dy = v - cy;
            if (dx * dx + dy * dy > radius * radius) continue;
            std::uint8_t* p = picture.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(150 + 80 * u), p[1] = 160, p[2] = static_cast<std::uint8_t>(100 + 90 * v);
            p[3] = 255;
        }
    return picture;
}

}  // namespace orvo::test
