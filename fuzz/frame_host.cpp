/*
 * Drives the plugin through plugMain the way a fuzzed host would, inside one headless GL context
 * that lives for the whole process. The constructor warms the program cache with a long-lived
 * instance, records baselines for the cache and the shared target pool, and starts a ledger of GL
 * objects. Each input then instantiates, draws, sets parameters and queries through call, which
 * faults if the plugin changes the host's GL state or leaves GL errors. endInput frees what
 * remains and checks that everything the input created is gone.
 */
#include "frame_host.h"

#include "gl/program_cache.h"
#include "host/headless_context.h"
#include "host/plugin_host.h"
#include "gl/gl_state_check.h"
#include "gl/shared_target_pool.h"
#include "support/gl_object_ledger.h"

#include <GL/glew.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" ffgl::FFMixed plugMain(ffgl::FFUInt32 code, ffgl::FFMixed input, ffgl::FFInstanceID instance);

using namespace ffgl;

namespace orvo::fuzz {

namespace {

// Aborting makes the input count as a crash; stderr is flushed first so the message survives.
[[noreturn]] void fault(const std::string& what) {
    std::fprintf(stderr, "FUZZ FAULT: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

// Drains the whole error queue, so the next check starts from an empty one; an empty result means
// there were no errors.
std::string glErrors() {
    std::string text;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) text += " 0x" + std::to_string(e);
    return text;
}

// A keyed picture: an opaque ellipse with a colour ramp in a transparent surround, premultiplied.
host::Image performer(int width, int height) {
    // Inside pixels are opaque and their colour bytes stay below 255, so the picture is valid
    // premultiplied input; a 1 by 1 image is one opaque pixel, because its centre lies inside.
    host::Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double dx = (x + 0.5) / width - 0.5, dy = (y + 0.5) / height - 0.5;
            // The ellipse spans about |dx| < 0.274 across and |dy| < 0.447 down, roughly 35 of 64
            // columns and 32 of 36 rows.
            const bool inside = dx * dx * 4 + dy * dy * 1.5 < 0.3;
            std::uint8_t* p = image.pixel(x, y);
            p[3] = inside ? 255 : 0;
            p[0] = inside ? static_cast<std::uint8_t>(90 + 160 * x / width) : 0;
            p[1] = inside ? static_cast<std::uint8_t>(60 + 150 * y / height) : 0;
            p[2] = inside ? 70 : 0;
        }
    return image;
}

int foreignObject = 0;  // its address is a handle the plugin never handed out

struct Output {
    int width, height;
};
// Host framebuffers: ordinary, one pixel, wide and thin, tall and thin.
constexpr Output kOutputs[] = {{64, 36}, {1, 1}, {128, 4}, {16, 9}, {300, 2}, {5, 200}};
constexpr int kOutputCount = sizeof kOutputs / sizeof kOutputs[0];

// The host's premultiplied fill colour, and what it reads back as RGBA8.
constexpr float kFill[4] = {0.2f, 0.1f, 0.05f, 0.5f};
// Each fill component is multiplied by 255 and rounded; 0.1 gives 25.5, which reads back as 26.
constexpr std::uint8_t kFillBytes[4] = {51, 26, 13, 128};

}  // namespace

struct FrameHostState {
    host::HeadlessContext context;
    host::PluginHost host{&plugMain};
    FFInstanceID slots[2] = {nullptr, nullptr};
    FFInstanceID stale = nullptr;  // the last handle deinstantiated
    // The warm-up instance from the constructor is never freed, so its programs and objects stay
    // outside each input's balance.
    host::PluginInstance keeper;
    host::InputTexture picture, tiny;
    std::array<host::HostFramebuffer, kOutputCount> outputs;
    std::unique_ptr<test::GLObjectLedger> ledger;
    // These baselines are taken after the warm-up; endInput requires both counts to be back at
    // them.
    size_t cacheEntries = 0, poolRecords = 0;
    long calls = 0, frames = 0, framesDrawn = 0, inputs = 0;
};

namespace {

FrameHostState& state() {
    static FrameHostState* s = new FrameHostState;  // lives to the end: the driver stays loaded
    return *s;
}

void report() {
    const FrameHostState& s = state();
    std::fprintf(stderr, "orvo fuzz: %ld inputs, %ld plugMain calls, %ld frames (%ld drawn)\n", s.inputs, s.calls,
                 s.frames, s.framesDrawn);
}

// Selector values 0 to 12 give the slot's own handle, 13 the last freed handle, 14 a handle never
// issued and 15 null; for example, 29 gives 29 % 16 = 13, the stale handle.
FFInstanceID chooseHandle(int slot, std::uint8_t which) {
    FrameHostState& s = state();
    switch (which % 16) {
        case 13: return s.stale;
        case 14: return &foreignObject;
        case 15: return nullptr;
        default: return s.slots[slot];
    }
}

// One plugMain call with the host's GL state and error queue checked around it.
FFMixed call(const char* what, FFUInt32 code, FFMixed input, FFInstanceID instance) {
    FrameHostState& s = state();
    // Errors queued before the call fault here, so any errors found afterwards belong to the
    // plugin.
    const std::string before = glErrors();
    if (!before.empty()) fault(std::string("GL errors before ") + what + ":" + before);
    const GLStateSnapshot entry = GLStateSnapshot::capture();
    ++s.calls;
    const FFMixed result = plugMain(code, input, instance);
    const std::string difference = GLStateSnapshot::capture().differenceFrom(entry);
    if (!difference.empty()) fault(std::string(what) + " changed the host's GL state: " + difference);
    const std::string errors = glErrors();
    if (!errors.empty()) fault(std::string(what) + " left GL errors:" + errors);
    return result;
}

// Reads a string the plugin returned, as a host would, so a bad pointer shows under the sanitizer.
void readString(const void* p, size_t limit) {
    if (host::isFailPointer(p)) return;
    // The volatile sum forces every byte to be read, up to limit or the first NUL.
    volatile size_t sum = 0;
    const char* text = static_cast<const char*>(p);
    for (size_t i = 0; i < limit && text[i]; ++i) sum = sum + static_cast<unsigned char>(text[i]);
}

void checkFrame(const host::HostFramebuffer& output, FFResult result, const std::string& what) {
    const host::Image image = output.read();
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        const std::uint8_t* p = &image.rgba[i];
        // On success, every pixel must be premultiplied, including those outside the viewport that
        // kept the fill.
        if (result == FF_SUCCESS && (p[0] > p[3] || p[1] > p[3] || p[2] > p[3]))
            fault(what + ": pixel " + std::to_string(i / 4) + " has colour above alpha");
        // On failure the whole framebuffer must still hold the fill.
        if (result != FF_SUCCESS && std::memcmp(p, kFillBytes, 4) != 0)
            fault(what + ": a failed frame drew into the host framebuffer");
    }
}

}  // namespace

FrameHost& FrameHost::get() {
    static FrameHost* host = new FrameHost;
    return *host;
}

FrameHost::FrameHost() {
    FrameHostState& s = state();
    if (!s.context.create()) fault("no headless GL context: " + s.context.error());
    if (!s.host.initialise()) fault("FF_INITIALISE_V2 failed");
    if (!s.picture.create(performer(64, 36)) || !s.tiny.create(performer(1, 1))) fault("no input textures");
    for (int i = 0; i < kOutputCount; ++i)
        if (!s.outputs[i].create(kOutputs[i].width, kOutputs[i].height)) fault("no host framebuffer");

    // The long-lived instance draws once with every feature, so every program is in the cache.
    if (!s.keeper.instantiate(s.host, 128, 4)) fault("the long-lived instance cannot be made");
    // The warm-up draws into the 128 by 4 output, which matches the instance's viewport. It draws
    // once with renderScale and motionMode set, then again with material set as well, so those
    // programs exist before the baseline is taken.
    const int renderScale = 23, material = 17, motionMode = 10;
    s.keeper.setParameter(renderScale, 3.0f);
    s.keeper.setParameter(motionMode, 1.0f);
    if (s.keeper.processFrame(s.picture, s.outputs[2]) != FF_SUCCESS) fault("the long-lived instance cannot draw");
    s.keeper.setParameter(material, 1.0f);
    if (s.keeper.processFrame(s.picture, s.outputs[2]) != FF_SUCCESS) fault("the long-lived instance cannot draw");
    // Drops any error the warm-up left, since the warm-up ran outside call and the first call
    // would otherwise fault.
    glGetError();
    s.cacheEntries = ProgramCache::instance().entryCount();
    s.poolRecords = sharedTargetPoolSize();
    // From here on every GL object the plugin creates is counted until it is deleted.
    s.ledger = std::make_unique<test::GLObjectLedger>();
    std::atexit(report);
}

void FrameHost::beginInput() { ++state().inputs; }

void FrameHost::endInput() {
    FrameHostState& s = state();
    for (int slot = 0; slot < 2; ++slot)
        if (s.slots[slot]) deinstantiate(slot, 0);
    if (s.ledger->aliveTotal() != 0)
        fault(std::to_string(s.ledger->aliveTotal()) + " GL objects outlive the instances that made them");
    if (!s.ledger->doubleDeletes().empty()) fault("deleted twice: " + s.ledger->doubleDeletes().front());
    if (!s.ledger->foreignDeletes().empty()) fault("deleted another's object: " + s.ledger->foreignDeletes().front());
    // Both counts must be back at the post-warm-up baseline, so whatever the input's instances
    // added must have been removed.
    if (ProgramCache::instance().entryCount() != s.cacheEntries) fault("program cache entries left behind");
    if (sharedTargetPoolSize() != s.poolRecords) fault("shared targets left behind");
}

void FrameHost::instantiate(int slot, const FFGLViewportStruct* viewport) {
    FrameHostState& s = state();
    const FFMixed result = call("FF_INSTANTIATE_GL", FF_INSTANTIATE_GL, host::mixedPointer(viewport), nullptr);
    if (host::isFailPointer(result.PointerValue)) return;
    if (s.slots[slot]) deinstantiate(slot, 0);  // a host that loses a handle leaks it: not modelled
    s.slots[slot] = result.PointerValue;
}

void FrameHost::deinstantiate(int slot, std::uint8_t which) {
    FrameHostState& s = state();
    const FFInstanceID handle = chooseHandle(slot, which);
    const FFUInt32 result = call("FF_DEINSTANTIATE_GL", FF_DEINSTANTIATE_GL, host::mixedValue(0), handle).UIntValue;
    // A live handle is one currently in a slot; the plugin must succeed for exactly those and fail
    // for null, stale and foreign handles.
    const bool live = handle && (handle == s.slots[0] || handle == s.slots[1]);
    if (live != (result == FF_SUCCESS)) fault("FF_DEINSTANTIATE_GL answered wrongly for a live or dead handle");
    // Only a live handle empties its slot, and it then becomes the handle that selector 13
    // returns.
    for (FFInstanceID& h : s.slots)
        if (live && h == handle) h = nullptr;
    if (live) s.stale = handle;
}

void FrameHost::process(int slot, std::uint8_t which, const FrameRecord& frame) {
    FrameHostState& s = state();
    const host::HostFramebuffer& output = s.outputs[frame.framebuffer % kOutputCount];
    glBindFramebuffer(GL_FRAMEBUFFER, output.framebuffer());
    glViewport(0, 0, output.width(), output.height());
    // Every frame starts from an output cleared to the fill colour over its whole area.
    glClearColor(kFill[0], kFill[1], kFill[2], kFill[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    // Shape 1 gives a zero-size viewport and shape 2 an off-centre sub-rectangle, for example 21,
    // 9, 33 by 19 on the 64 by 36 output; shapes 0 and 3 keep the full output.
    switch (frame.viewportShape % 4) {
        case 1: glViewport(0, 0, 0, 0); break;
        case 2: glViewport(output.width() / 3, output.height() / 4, output.width() / 2 + 1, output.height() / 2 + 1); break;
        default: break;
    }

    FFGLTextureStruct texture{frame.width, frame.height, frame.hardwareWidth, frame.hardwareHeight, 0};
    switch (frame.handle % 4) {
        case 0:
        case 1: texture.Handle = s.picture.name(); break;
        case 2: texture.Handle = s.tiny.name(); break;
        default: texture.Handle = 0; break;
    }
    FFGLTextureStruct* list[2] = {&texture, &texture};
    FFGLTextureStruct* nullEntry[2] = {nullptr, &texture};
    ProcessOpenGLStruct record{frame.textureCount, list, output.framebuffer()};
    // listShape 6 and 7 (modulo 8) give a null list and a list with a null first entry; 0xFF,
    // which is 7 modulo 8, passes no record at all.
    if (frame.listShape % 8 == 6) record.inputTextures = nullptr;
    if (frame.listShape % 8 == 7) record.inputTextures = nullEntry;

    const FFInstanceID handle = chooseHandle(slot, which);
    const bool nullRecord = frame.listShape == 0xFF;
    ++s.frames;
    const FFResult result =
        call("FF_PROCESS_OPENGL", FF_PROCESS_OPENGL, host::mixedPointer(nullRecord ? nullptr : &record), handle)
            .UIntValue;
    if (result == FF_SUCCESS) ++s.framesDrawn;
    glViewport(0, 0, output.width(), output.height());
    checkFrame(output, result, "frame " + std::to_string(s.frames));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void FrameHost::setParameter(int slot, std::uint8_t which, std::uint32_t index, float value) {
    SetParameterStruct set{};
    set.ParameterNumber = index;
    // The float's bits go into the integer member unchanged, which is how FFGL passes float
    // parameter values.
    std::memcpy(&set.NewParameterValue.UIntValue, &value, sizeof value);
    const FFInstanceID handle = chooseHandle(slot, which);
    // Selector 12 keeps the slot's own handle but passes a null SetParameterStruct.
    call("FF_SET_PARAMETER", FF_SET_PARAMETER, host::mixedPointer(which % 16 == 12 ? nullptr : &set), handle);
    const FFUInt32 bits = call("FF_GET_PARAMETER", FF_GET_PARAMETER, host::mixedValue(index), handle).UIntValue;
    (void)bits;
    readString(call("FF_GET_PARAMETER_DISPLAY", FF_GET_PARAMETER_DISPLAY, host::mixedValue(index), handle).PointerValue,
               64);
}

void FrameHost::resize(int slot, const FFGLViewportStruct* viewport) {
    // Unlike the calls that go through chooseHandle, these use the slot's handle as it is, which
    // is null for an empty slot.
    call("FF_RESIZE", FF_RESIZE, host::mixedPointer(viewport), state().slots[slot]);
}

void FrameHost::setTime(int slot, bool nullPointer, double seconds) {
    call("FF_SET_TIME", FF_SET_TIME, host::mixedPointer(nullPointer ? nullptr : &seconds), state().slots[slot]);
}

void FrameHost::setBeat(int slot, bool nullPointer, float bpm, float barPhase) {
    const SetBeatinfoStruct beat{bpm, barPhase};
    call("FF_SET_BEATINFO", FF_SET_BEATINFO, host::mixedPointer(nullPointer ? nullptr : &beat), state().slots[slot]);
}

void FrameHost::query(int slot, std::uint8_t which, std::uint32_t code, std::uint32_t value) {
    const FFInstanceID handle = chooseHandle(slot, which);
    // Each field comes from its own bits of value: index from value % 30, element from bits 8 up,
    // the null-request flag from bits 16 to 18, room from bits 20 up, the event count from bits 24
    // up, and bits 0 to 3 choose real or null buffers and host strings.
    const std::uint32_t index = value % 30, element = (value >> 8) % 16;
    const bool nullRequest = (value >> 16) % 8 == 0;
    char text[32] = {};
    // (value >> 20) % 32 gives 0 to 31 bytes of room in the 32-byte buffer.
    const std::uint32_t room = (value >> 20) % (sizeof text);  // 0 included: "no room"
    GetParameterElementNameStruct elementRequest{index, element};
    SetParameterElementValueStruct setElement{index, element, host::mixedValue(value)};
    GetRangeStruct range{index, {0, 0}};
    GetThumbnailStruct thumbnail{0, 0, nullptr};
    GetFileParameterExtensionStruct extension{index, element};
    ParamEventStruct events[4] = {};
    GetParamEventsStruct eventRequest{(value >> 24) % 5, (value & 1) ? events : nullptr};
    GetSeparatorElementIndexStruct separator{index, element};
    GetStringStruct string{index, {(value & 2) ? text : nullptr, room}};
    SetHostinfoStruct hostInfo{(value & 4) ? "Fuzz Host" : nullptr, (value & 8) ? "0.1" : nullptr};

    const void* request = nullptr;
    switch (code) {
        case FF_GET_PARAMETER_ELEMENT_NAME:
        case FF_GET_PARAMETER_ELEMENT_VALUE: request = &elementRequest; break;
        case FF_SET_PARAMETER_ELEMENT_VALUE: request = &setElement; break;
        case FF_GET_RANGE: request = &range; break;
        case FF_GET_THUMBNAIL: request = &thumbnail; break;
        case FF_GET_FILE_PARAMETER_EXTENSION: request = &extension; break;
        case FF_GET_PARAMETER_EVENTS: request = &eventRequest; break;
        case FF_GET_SEPARATOR_ELEMENT_INDEX: request = &separator; break;
        case FF_GET_PARAM_GROUP:
        case FF_GET_PARAM_DISPLAY_NAME: request = &string; break;
        case FF_SET_HOSTINFO: request = &hostInfo; break;
        // Codes with a call of their own, and their pointers, are driven elsewhere.
        case FF_SET_PARAMETER:
        case FF_PROCESS_OPENGL:
        case FF_INSTANTIATE_GL:
        case FF_DEINSTANTIATE_GL:
        case FF_RESIZE:
        case FF_SET_TIME:
        // These become FF_GET_PARAMETER, with value as the input.
        case FF_SET_BEATINFO: code = FF_GET_PARAMETER; break;
        default: break;
    }
    // Codes with a request struct get its address, or null when nullRequest is set; all other
    // codes get value itself.
    const FFMixed input = request ? host::mixedPointer(nullRequest ? nullptr : request) : host::mixedValue(value);
    const FFMixed result = call("a query", code, input, handle);
    switch (code) {
        case FF_GET_PARAMETER_NAME:
        case FF_GET_PARAMETER_DISPLAY:
        case FF_GET_PARAMETER_ELEMENT_NAME:
        case FF_GET_FILE_PARAMETER_EXTENSION:
        case FF_GET_PLUGIN_SHORT_NAME: readString(result.PointerValue, 256); break;
        case FF_GET_INFO:
            if (!host::isFailPointer(result.PointerValue)) {
                PluginInfoStruct info;
                std::memcpy(&info, result.PointerValue, sizeof info);
            }
            break;
        case FF_GET_EXTENDED_INFO:
            if (!host::isFailPointer(result.PointerValue)) {
                const auto* info = static_cast<const PluginExtendedInfoStruct*>(result.PointerValue);
                readString(info->Description, 256);
                readString(info->About, 256);
            }
            break;
        default: break;
    }
    // The byte at index room must stay zero; with room 5, for example, a write to text[5] means
    // room + 1 bytes were written. A null text pointer or a null request leaves text untouched.
    if (request == &string && room < sizeof text && text[room] != 0) fault("a string request wrote past maxToWrite");
}

}  // namespace orvo::fuzz
