// What the Windows tests share in one process: the main WGL context, OrvoGold.dll loaded from
// the executable's folder as a host loads a plugin, and a keyed performer picture with the
// check that the plugin turned it into gold.
#pragma once

#include "host/headless_context.h"
#include "host/image.h"
#include "host/plugin_host.h"
#include "host/plugin_session.h"

#include <gtest/gtest.h>

#include <string>

namespace orvo::wintest {

// The process's OpenGL 4.1 core context on a hidden window, created once and made current.
// Null (and the calling test failed) when there is none.
host::HeadlessContext* mainContext();

struct LoadedDll {
    host::PluginSession session;
    // The session's, for the tests to reach as they would a host's.
    host::PluginHost host;
    host::PluginInfo info;  // with display names
};

// Loads OrvoGold.dll once per process with the diagnostics switched on from outside, as a user
// does: FX_PASS_TIMES set before the load, and a "perf_on" marker in the OneDrive documents
// folder (a non-ASCII name, see perfLogFolder). One first frame fixes the module's documents
// folder list. Null (and the calling test failed) when any step fails.
const LoadedDll* loadedDll();

// The value given to the OneDrive variable, and the folder where the module keeps its log:
// "<OneDrive>\Documents\OrvoFX\", with a marker "perf_on" in it.
const std::wstring& oneDriveFolder();
std::wstring perfLogFolder();

// A keyed performer as hosts hand it, premultiplied: an opaque block in the middle with a
// luminance ramp for the relief, transparent around it.
host::Image performerPicture(int width, int height);

// The performer of performerPicture spans x from 3/8 to 5/8 of the width and y from 1/6 to 5/6
// of the height (y from the bottom), with a hard edge. Pixels within `edge` of its border belong
// to neither side (0); 1 inside, -1 outside.
int performerRegion(int width, int height, int x, int y, int edge);

// Pixels within `edge` of the performer's border count on neither side: a render scale below 1
// is stretched over the viewport with linear filtering, which softens the border.
struct GoldCount {
    int inside = 0;  // pixels well inside the performer
    int gold = 0;    // of those, opaque and warm: red >= green >= blue, red > blue
    int leaks = 0;   // pixels well outside the performer with alpha above 8
};
GoldCount countGold(const host::Image& frame, int edge = 2);
// The Gold look on the performer: more than nine in ten inside pixels gold, and no leak.
::testing::AssertionResult isGold(const GoldCount& count);

// One instance as a host runs it on a layer: the instance, its input (the performer picture)
// and the host's framebuffer, all of the viewport's size, on the current context.
struct Layer {
    host::InputTexture input;
    host::HostFramebuffer output;
    host::PluginInstance instance;  // last, so it is deinstantiated before the textures go

    // False (and the calling test failed) when any part cannot be made.
    bool create(const LoadedDll& loaded, int width, int height);
    // FF_RESIZE, and a new input and framebuffer of the new size.
    bool resize(int width, int height);
    bool setOption(const LoadedDll& loaded, const char* parameter, const char* label);
    // Clears the framebuffer to opaque blue, so every pixel must be replaced, then renders
    // frames at 60 frames per second of plugin time from `startSeconds`. False at the first
    // frame the plugin fails.
    bool render(int frames, double startSeconds = 0);
    GoldCount gold(int edge = 2) const { return countGold(output.read(), edge); }

private:
    bool makeTextures(int width, int height);
};

// The record a host hands to FF_PROCESS_OPENGL: the one input and the host's framebuffer.
struct FrameRecord {
    FrameRecord(const host::InputTexture& input, const host::HostFramebuffer& output);
    FrameRecord(const FrameRecord&) = delete;
    FrameRecord& operator=(const FrameRecord&) = delete;

    ffgl::FFGLTextureStruct texture;
    ffgl::FFGLTextureStruct* textures[1];
    ffgl::ProcessOpenGLStruct frame{};
};

// Drains the GL errors of the current context: "" when none.
std::string glErrors();

}  // namespace orvo::wintest
