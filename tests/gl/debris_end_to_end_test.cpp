// A keyed performer moving fast through the whole plugin: the debris breaks off it, falls and
// glows as its material says.
#include "debris_plugin_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace orvo;
using namespace orvo::test;

namespace {

constexpr int kW = 96, kH = 54;
constexpr float kCy = 0.62f, kRadius = 0.18f;

// Horizontal swing of the performer: about 2 frame widths per second at the centre.
float performerX(double t) { return 0.5f + 0.25f * static_cast<float>(std::sin(t * 2.0 * 3.14159265 / 0.8)); }

// Runs one second of host time at 60 frames per second with the performer swinging, calling
// look(output, frame, performer x) after every frame until it returns true. Returns whether it did.
template <typename Look>
bool swingFor1Second(DebrisRig& rig, Look&& look) {
    for (int frame = 0; frame < 60; ++frame) {
        const float x = performerX(rig.time);
        if (!rig.input.update(keyedDisc(kW, kH, x, kCy, kRadius))) return false;
        if (rig.frame() != ffgl::FF_SUCCESS) return false;
        if (look(rig.output.read(), frame, x)) return true;
    }
    return false;
}

bool startSwing(DebrisRig& rig, float material) {
    return rig.create(keyedDisc(kW, kH, performerX(0.0), kCy, kRadius)) && rig.set("Material", material) &&
           rig.set("Debris", 0.8f);
}

// Counts the pixels of a picture read back top row first for which count(u, v, pixel) holds.
template <typename Count>
int countPixels(const host::Image& picture, Count&& count) {
    int n = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) n += count((x + 0.5f) / kW, 1.0f - (y + 0.5f) / kH, picture.pixel(x, y));
    return n;
}

}  // namespace

TEST(DebrisEndToEnd, AViscousPerformerShedsDropsThatFallBelowIt) {
    DemoClock clock;
    DebrisRig rig;
    ASSERT_TRUE(startSwing(rig, kViscousOption));
    int dropsSeen = 0;
    const bool fell = swingFor1Second(rig, [&](const host::Image& out, int, float) {
        // Below the performer (its lowest point is at v = 0.44) and above the floor shadow.
        const int drops = countPixels(out, [](float, float v, const std::uint8_t* p) {
            return v > 0.1f && v < 0.36f && p[3] > 64;
        });
        dropsSeen = std::max(dropsSeen, drops);
        return drops >= 2;
    });
    EXPECT_TRUE(fell) << "largest count of drop pixels below the performer: " << dropsSeen;
    EXPECT_GT(rig.debris().clock().counter, 0u);
    EXPECT_EQ(drainGLErrors(), "");
}

TEST(DebrisEndToEnd, SparksGlowAwayFromThePerformer) {
    DemoClock clock;
    DebrisRig rig;
    ASSERT_TRUE(startSwing(rig, kSparksOption));
    int glowing = 0;
    const bool glowed = swingFor1Second(rig, [&](const host::Image& out, int, float px) {
        glowing = countPixels(out, [&](float u, float v, const std::uint8_t* p) {
            // Clear of the body and the floor shadow.
            if (std::hypot((u - px) * kW / kH, v - kCy) < kRadius + 0.12f || v < 0.1f || p[3] < 40) return false;
            // Glow: light alone, its alpha its brightest channel, warm.
            EXPECT_NEAR(std::max({p[0], p[1], p[2]}), p[3], 3) << u << "," << v;
            EXPECT_GE(p[0], p[2]) << u << "," << v;
            return true;
        });
        return glowing >= 3;
    });
    EXPECT_TRUE(glowed) << "glowing pixels in the last frame: " << glowing;
}
