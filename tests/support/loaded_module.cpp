/*
 * Loads plugin modules once per path and keeps them for the rest of the process. Also draws the
 * ellipse performer picture and classifies its pixels.
 */
#include "support/loaded_module.h"

#include "support/gl_test_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace orvo::test {

namespace {

// Normalised distance to an ellipse with semi-axes 0.18 w and 0.38 h about the picture centre:
// below 1 inside, 1 on the edge. At 64 x 36 the semi-axes are 11.52 and 13.68 pixels.
double ellipseDistance(int width, int height, int x, int y) {
    const double dx = (x + 0.5 - width * 0.5) / (width * 0.18), dy = (y + 0.5 - height * 0.5) / (height * 0.38);
    return std::sqrt(dx * dx + dy * dy);
}

LoadedModule* load(const std::string& path) {
    auto* loaded = new LoadedModule;  // lives for the process: the module stays mapped to the end
    if (!loaded->session.open(path)) {
        ADD_FAILURE() << "cannot load, initialise or read " << path << ": " << loaded->session.error();
        return nullptr;
    }
    host::PluginInstance first;
    // A first instance at 64 x 36 is made before info is copied, and it is destroyed again when
    // load returns.
    if (!loaded->session.instantiate(first, 64, 36)) {
        ADD_FAILURE() << loaded->session.error();
        return nullptr;
    }
    loaded->host = loaded->session.host();
    loaded->info = loaded->session.info();
    return loaded;
}

}  // namespace

const LoadedModule* loadedModule(const std::string& path) {
    if (!ensureGLContext()) return nullptr;
    // Never destroyed, like the modules it holds: the leak checker at exit still reaches them.
    static auto* loaded = new std::map<std::string, LoadedModule*>;
    // A failed load is stored as null, so it is not retried, and every later call for that path
    // fails its test again.
    if (!loaded->count(path)) (*loaded)[path] = load(path);
    if (!(*loaded)[path]) ADD_FAILURE() << "the plugin module " << path << " is not usable";
    return (*loaded)[path];
}

std::uint32_t moduleParameter(const LoadedModule& module, const char* name) {
    const host::ParameterInfo* p = module.info.findParameter(name);
    EXPECT_NE(p, nullptr) << "no parameter " << name;
    return p ? p->index : 0;
}

std::uint32_t moduleParameter(const char* name) {
    const LoadedModule* loaded = loadedModule();
    return loaded ? moduleParameter(*loaded, name) : 0;
}

host::Image performerImage(int width, int height) {
    host::Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double d = ellipseDistance(width, height, x, y);
            // (1 - d) times the horizontal semi-axis is roughly the pixel distance along x, so
            // alpha ramps over about one pixel. The colour bytes are alpha times luma, which keeps
            // them premultiplied.
            const double alpha = std::clamp((1.0 - d) * width * 0.18, 0.0, 1.0);  // about one pixel of edge
            const double luma = 0.25 + 0.6 * y / height + 0.1 * std::sin(x * 0.9);
            std::uint8_t* p = image.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(std::lround(255 * alpha * luma));
            p[1] = static_cast<std::uint8_t>(std::lround(255 * alpha * luma * 0.9));
            p[2] = static_cast<std::uint8_t>(std::lround(255 * alpha * luma * 0.8));
            p[3] = static_cast<std::uint8_t>(std::lround(255 * alpha));
        }
    return image;
}

int performerRegion(int width, int height, int x, int y) {
    const double d = ellipseDistance(width, height, x, y);
    return d < 0.6 ? 1 : d > 1.6 ? -1 : 0;
}

}  // namespace orvo::test
