// The built plugin module (ORVO_MODULE_PATH) loaded with dlopen, as a host loads it, once per
// process, initialised, on the process's test context. Host tests reach it only through plugMain.
#pragma once

#include "host/image.h"
#include "host/plugin_host.h"
#include "host/plugin_session.h"

#include <string>

namespace orvo::test {

struct LoadedModule {
    host::PluginSession session;
    // The session's, for the tests to reach as they would a host's.
    host::PluginHost host;
    host::PluginInfo info;  // display names filled from a first instance
};

// Makes the test context current, then loads, initialises and reads the module the first time
// (the plugin module unless a path is given; each path once per process). Null (and the calling
// test failed) when any step fails.
const LoadedModule* loadedModule(const std::string& path = ORVO_MODULE_PATH);

// Index of a parameter of the loaded module by name (fails the test and returns 0 when missing).
std::uint32_t moduleParameter(const char* name);
std::uint32_t moduleParameter(const LoadedModule& module, const char* name);

// A keyed performer as hosts hand it: premultiplied, an opaque ellipse in the middle third with
// a luminance ramp (something for the relief), fully transparent around it.
host::Image performerImage(int width, int height);
// Whether a pixel at (x, y) of performerImage is well inside (1), well outside (-1) or near the edge (0).
int performerRegion(int width, int height, int x, int y);

}  // namespace orvo::test
