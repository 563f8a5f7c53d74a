/*
 * Fixture code for the Windows tests of OrvoGold.dll: one OpenGL context for the process, one
 * loaded module, and layers that each hold an instance with its input and output textures.
 * loadedDll first makes sure the context exists and is current, then loads the module once. That
 * load sets the environment the module reads, opens it, and renders a first frame, so later tests
 * start from a module shown to draw. performerPicture and countGold both use performerRegion, so
 * the gold check looks at the pixels the picture filled.
 */
#include "dll_fixture.h"

#include "windows_files.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace orvo::wintest {

// Places a pixel against the performer rectangle, the middle quarter of the width and the middle
// two thirds of the height. It returns 1 when the pixel is more than edge pixels inside, -1 when
// it is more than edge outside, and 0 in the band between. For 64x36 the bounds are left 24, right
// 40, bottom 6 and top 30; with edge 0 the two tests are complements, so 0 never comes back.
int performerRegion(int width, int height, int x, int y, int edge) {
    const int left = width * 3 / 8, right = width * 5 / 8, bottom = height / 6, top = height * 5 / 6;
    if (x >= left + edge && x < right - edge && y >= bottom + edge && y < top - edge) return 1;
    if (x < left - edge || x >= right + edge || y < bottom - edge || y >= top + edge) return -1;
    return 0;
}

namespace {

// glGetString returns unsigned bytes; the cast lets printf take them as a C string.
const char* glText(GLenum name) { return reinterpret_cast<const char*>(glGetString(name)); }

std::unique_ptr<LoadedDll> load() {
    // Read by the module when it is loaded.
    _putenv_s("FX_PASS_TIMES", "1");
    // OneDrive comes second in the documents folder list, after the shell's folder, which has no
    // marker: the log can only land here if the list is walked in order. The C runtime hands the
    // value to the module in the ANSI code page, so the module has to fall back from UTF-8.
    const std::wstring folder = perfLogFolder();
    // The empty perf_on file marks this folder. If it cannot be made, load returns null, and
    // loadedDll then reports the module unusable.
    if (!makeFolders(folder) || !writeFile(folder + L"perf_on", "")) {
        ADD_FAILURE() << "cannot create the marker in " << toUtf8(folder);
        return nullptr;
    }
    // Set after the marker exists and before the module is opened, so the module sees this path
    // when it loads.
    _wputenv_s(L"OneDrive", oneDriveFolder().c_str());

    auto loaded = std::make_unique<LoadedDll>();
    if (!loaded->session.open(toUtf8(executableFolder() + L"OrvoGold.dll"))) {
        ADD_FAILURE() << "cannot load or initialise OrvoGold.dll or read its information: " << loaded->session.error();
        return nullptr;
    }
    loaded->host = loaded->session.host();
    loaded->info = loaded->session.info();
    // A throwaway 64x36 layer supplies the live instance handle that readDisplayNames needs and
    // shows that one frame renders; it goes out of scope when load returns.
    Layer first;
    if (!first.create(*loaded, 64, 36)) return nullptr;
    loaded->host.readDisplayNames(first.instance.handle(), &loaded->info);
    if (!first.render(1)) {
        ADD_FAILURE() << "the first frame of OrvoGold.dll failed";
        return nullptr;
    }
    return loaded;
}

}  // namespace

host::HeadlessContext* mainContext() {
    // The lambda runs only on the first call. A failed create leaves the static null for the rest
    // of the process, so every later call fails as well.
    static host::HeadlessContext* context = [] {
        auto* created = new host::HeadlessContext;  // lives for the process, like a host's context
        if (created->create()) {
            std::printf("OpenGL context: %s, %s, GLSL %s\n", glText(GL_VERSION), glText(GL_RENDERER),
                        glText(GL_SHADING_LANGUAGE_VERSION));
            return created;
        }
        ADD_FAILURE() << "no OpenGL 4.1 core context: " << created->error();
        delete created;
        return static_cast<host::HeadlessContext*>(nullptr);
    }();
    if (!context) {
        ADD_FAILURE() << "the process has no OpenGL context";
        return nullptr;
    }
    // Each call makes the context current again before returning it, whatever ran on this thread
    // before.
    if (!context->makeCurrent()) {
        ADD_FAILURE() << context->error();
        return nullptr;
    }
    return context;
}

const LoadedDll* loadedDll() {
    if (!mainContext()) return nullptr;
    // Initialised only on the first call that has a context. A null result stays null, and each
    // later call adds a failure to the calling test.
    static std::unique_ptr<LoadedDll> loaded = load();
    if (!loaded) ADD_FAILURE() << "OrvoGold.dll is not usable in this process";
    return loaded.get();
}

const std::wstring& oneDriveFolder() {
    // Letters of the Windows-1252 code page, so the ANSI value the module reads keeps them.
    static const std::wstring folder = scratchFolder() + L"OneDrive - G\u00f8ld \u00c9t\u00e9";
    return folder;
}

// Ends with a backslash, so callers append a file name such as perf_on or perf.log directly.
std::wstring perfLogFolder() { return oneDriveFolder() + L"\\Documents\\OrvoFX\\"; }

host::Image performerPicture(int width, int height) {
    host::Image picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (performerRegion(width, height, x, y, 0) < 0) continue;
            // y counts from the bottom, the picture's rows from the top. Brighter towards the
            // top, with vertical stripes.
            const int luma = 90 + 120 * y / height + ((x / 3) % 2) * 30;
            std::uint8_t* p = picture.pixel(x, height - 1 - y);
            p[0] = static_cast<std::uint8_t>(luma);
            p[1] = static_cast<std::uint8_t>(luma * 9 / 10);
            p[2] = static_cast<std::uint8_t>(luma * 8 / 10);
            p[3] = 255;
        }
    return picture;
}

GoldCount countGold(const host::Image& frame, int edge) {
    GoldCount count;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            // Rows are read flipped, as the picture was written, so y counts from the bottom as
            // performerRegion expects.
            const std::uint8_t* p = frame.pixel(x, frame.height - 1 - y);
            const int region = performerRegion(frame.width, frame.height, x, y, edge);
            if (region > 0) {
                ++count.inside;
                // Inside, a pixel is gold when fully opaque with red at least green, green at
                // least blue, and red above blue. Outside, any alpha above 8 counts as a leak.
                // Pixels in the edge band are not counted.
                if (p[3] == 255 && p[0] >= p[1] && p[1] >= p[2] && p[0] > p[2]) ++count.gold;
            } else if (region < 0 && p[3] > 8) {
                ++count.leaks;
            }
        }
    return count;
}

::testing::AssertionResult isGold(const GoldCount& count) {
    // Needs more than nine tenths of the inside pixels gold and no leak. At 64x36 with edge 0
    // there are 384 inside pixels, 384 * 9 / 10 is 345, so at least 346 must be gold.
    if (count.gold > count.inside * 9 / 10 && count.leaks == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count.gold << " of " << count.inside << " pixels inside the performer are gold, "
                                         << count.leaks << " outside it are not transparent";
}

bool Layer::create(const LoadedDll& loaded, int width, int height) {
    if (!instance.instantiate(loaded.host, width, height)) {
        ADD_FAILURE() << "cannot instantiate OrvoGold.dll at " << width << "x" << height;
        return false;
    }
    // The input picture depends on the size, so the textures are made for the size just
    // instantiated; resize does the same after a resize.
    return makeTextures(width, height);
}

bool Layer::resize(int width, int height) {
    if (!instance.resize(width, height)) {
        ADD_FAILURE() << "FF_RESIZE to " << width << "x" << height << " failed";
        return false;
    }
    return makeTextures(width, height);
}

bool Layer::makeTextures(int width, int height) {
    if (!input.create(performerPicture(width, height)) || !output.create(width, height)) {
        ADD_FAILURE() << "cannot make the " << width << "x" << height << " input and framebuffer";
        return false;
    }
    return true;
}

bool Layer::setOption(const LoadedDll& loaded, const char* parameter, const char* label) {
    const host::ParameterInfo* p = loaded.info.findParameter(parameter);
    // A missing parameter or label gives -1, and the short-circuit then skips both the dereference
    // of p and the set.
    const int index = p ? p->optionIndex(label) : -1;
    // The option's position in its list is sent as the parameter's float value.
    if (index < 0 || !instance.setParameter(p->index, static_cast<float>(index))) {
        ADD_FAILURE() << "cannot set " << parameter << " to " << label;
        return false;
    }
    return true;
}

bool Layer::render(int frames, double startSeconds) {
    // Cleared once before the loop, not between frames, so each frame draws over what the previous
    // one left.
    output.clear(0, 0, 1, 1);
    for (int i = 0; i < frames; ++i) {
        // Frame i is timed at startSeconds + i / 60; the first failing time set or frame ends the
        // run with false.
        if (!instance.setTime(startSeconds + i / 60.0)) return false;
        if (instance.processFrame(input, output) != ffgl::FF_SUCCESS) return false;
    }
    return true;
}

// textures takes the address of the member texture, so texture must be initialised first, and the
// frame then lists that single input.
FrameRecord::FrameRecord(const host::InputTexture& input, const host::HostFramebuffer& output)
    : texture(input.record()), textures{&texture} {
    frame.numInputTextures = 1;
    frame.inputTextures = textures;
    frame.HostFBO = output.framebuffer();
}

// glGetError returns one pending error per call, so the loop drains them all and joins their
// numeric codes with blanks; the result is empty when none is pending.
std::string glErrors() {
    std::string errors;
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
        errors += (errors.empty() ? "" : " ") + std::to_string(error);
    return errors;
}

}  // namespace orvo::wintest
