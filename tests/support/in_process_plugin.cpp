/*
 * Exposes the linked plugMain through one shared host, with parameter lookup by name and solid
 * test pictures.
 */
#include "support/in_process_plugin.h"

#include <gtest/gtest.h>

namespace orvo::test {

// Function-local statics initialise once. The EXPECT repeats on every call, so each test that uses
// a failed host fails too.
const host::PluginHost& inProcessHost() {
    static host::PluginHost host(&plugMain);
    static bool initialised = host.initialise();
    EXPECT_TRUE(initialised);
    return host;
}

int parameterIndex(const char* name) {
    static host::PluginInfo info;
    static bool read = inProcessHost().readInfo(&info);
    EXPECT_TRUE(read);
    const host::ParameterInfo* p = info.findParameter(name);
    EXPECT_NE(p, nullptr) << name;
    return p ? static_cast<int>(p->index) : -1;
}

host::Image solidImage(int width, int height, int r, int g, int b, int a) {
    host::Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            // (v * a + 127) / 255 rounds to nearest: r 255 at alpha 128 gives 32767 / 255 = 128.
            p[0] = static_cast<std::uint8_t>((r * a + 127) / 255);
            p[1] = static_cast<std::uint8_t>((g * a + 127) / 255);
            p[2] = static_cast<std::uint8_t>((b * a + 127) / 255);
            p[3] = static_cast<std::uint8_t>(a);
        }
    return image;
}

}  // namespace orvo::test
