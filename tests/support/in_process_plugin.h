// The plugin linked into the test process, driven through its plugMain like a host does, on
// the process's test context.
#pragma once

#include "host/plugin_host.h"

#include <memory>

extern "C" ffgl::FFMixed plugMain(ffgl::FFUInt32 code, ffgl::FFMixed input, ffgl::FFInstanceID instance);

namespace orvo::test {

// The host for the in-process plugin, initialised once per process.
const host::PluginHost& inProcessHost();

// Index of a parameter by name (fails the test and returns -1 when missing).
int parameterIndex(const char* name);

// A solid premultiplied picture of one colour (0..255 straight colour and alpha).
host::Image solidImage(int width, int height, int r, int g, int b, int a);

// The plugin object behind an instance handle this process created.
template <typename T>
T* pluginObject(const host::PluginInstance& instance) {
    return static_cast<T*>(instance.handle());
}

}  // namespace orvo::test
