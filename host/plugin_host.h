// A small reference host: drives a loaded plugin only through plugMain, in the order and with
// the structures a VJ host uses. Library-level queries need no GL context; everything from
// instantiation on needs the host's GL context current on the calling thread (and the GL entry
// points loaded, see headless_context.h).
#pragma once

#include "ffgl/ffgl_abi.h"
#include "host/image.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orvo::host {

// What a host learns about one parameter before it instantiates.
struct ParameterInfo {
    std::uint32_t index = 0;
    std::string name;
    std::uint32_t type = 0;  // ffgl::FF_TYPE_*
    float defaultValue = 0;
    float minimum = 0;  // FF_GET_RANGE
    float maximum = 1;
    std::uint32_t elementCount = 0;         // FF_GET_NUM_PARAMETER_ELEMENTS
    std::vector<std::string> optionLabels;  // option parameters: element names, in order
    std::vector<float> optionValues;        // option parameters: element values
    std::string displayName;                // FF_GET_PARAM_DISPLAY_NAME; per instance, see readDisplayNames

    bool isOption() const { return type == ffgl::FF_TYPE_OPTION; }
    // Index of the option element with this label, or -1.
    int optionIndex(const std::string& label) const;
    // The name a host shows: the display name when the plugin gave one, else the name.
    const std::string& shownName() const { return displayName.empty() ? name : displayName; }
};

struct PluginInfo {
    std::uint32_t apiMajor = 0;
    std::uint32_t apiMinor = 0;
    std::string uniqueId;  // 4 characters
    std::string name;      // at most 16 characters
    std::uint32_t pluginType = 0;  // ffgl::FF_EFFECT / FF_SOURCE / FF_MIXER
    std::uint32_t versionMajor = 0;
    std::uint32_t versionMinor = 0;
    std::string description;
    std::string about;
    bool supportsSetTime = false;  // FF_CAP_SET_TIME
    std::uint32_t minInputs = 0;
    std::uint32_t maxInputs = 0;
    std::vector<ParameterInfo> parameters;

    // Finds a parameter by name or display name: exact first, then ignoring case. Null if none.
    const ParameterInfo* findParameter(const std::string& nameOrDisplayName) const;
};

// FFMixed arguments with all eight bytes set: an integer (or float bits) in the low half, or a pointer.
ffgl::FFMixed mixedValue(ffgl::FFUInt32 value);
ffgl::FFMixed mixedPointer(const void* pointer);

// True when a pointer result is a failure: null, or the FF_FAIL bit pattern hosts compare against.
bool isFailPointer(const void* pointer);

// Library-level access to a plugin through its plugMain.
class PluginHost {
public:
    explicit PluginHost(ffgl::FF_Main_FuncPtr plugMain = nullptr) : plugMain_(plugMain) {}

    ffgl::FF_Main_FuncPtr plugMain() const { return plugMain_; }

    // Raw calls. Integer results must be read from UIntValue only: plugins may leave the upper
    // half of the union unset.
    ffgl::FFMixed call(ffgl::FFUInt32 code, ffgl::FFMixed input, ffgl::FFInstanceID instance = nullptr) const;
    ffgl::FFUInt32 callValue(ffgl::FFUInt32 code, ffgl::FFUInt32 value, ffgl::FFInstanceID instance = nullptr) const;
    ffgl::FFUInt32 callPointer(ffgl::FFUInt32 code, const void* pointer, ffgl::FFInstanceID instance = nullptr) const;
    void* callForPointer(ffgl::FFUInt32 code, ffgl::FFMixed input, ffgl::FFInstanceID instance = nullptr) const;

    bool initialise() const;    // FF_INITIALISE_V2
    bool deinitialise() const;  // FF_DEINITIALISE, after the last instance is gone

    // Reads info, extended info, capabilities and every parameter (name, type, default, range,
    // element names and values). Display names stay empty: they need an instance. On a missing or
    // malformed answer returns false with *error naming the query.
    bool readInfo(PluginInfo* info, std::string* error = nullptr) const;

    // FF_GET_PARAM_DISPLAY_NAME for one parameter of an instance ("" when the plugin gives none
    // or refuses), and for every parameter of info.
    std::string displayName(ffgl::FFInstanceID instance, std::uint32_t index) const;
    void readDisplayNames(ffgl::FFInstanceID instance, PluginInfo* info) const;

private:
    ffgl::FF_Main_FuncPtr plugMain_ = nullptr;
};

// The host's input picture: an RGBA8 texture holding premultiplied colour, optionally inside a
// larger allocation (hardware size) as some hosts hand it, so the plugin must honour maxUV.
class InputTexture {
public:
    InputTexture() = default;
    ~InputTexture();  // releases when the context is still current; call release() to be explicit
    InputTexture(const InputTexture&) = delete;
    InputTexture& operator=(const InputTexture&) = delete;

    // picture: premultiplied RGBA8, top row first (it is flipped into GL's bottom-up rows so the
    // plugin's uv (0,0) is the picture's bottom-left). A hardware size of 0 means the picture's
    // size; texels outside the picture are set to padding.
    bool create(const Image& picture, int hardwareWidth = 0, int hardwareHeight = 0,
                std::array<std::uint8_t, 4> padding = {0, 0, 0, 0});
    // Replaces the picture; it must have the size given to create().
    bool update(const Image& picture);
    // update() when the picture has the size of the texture, else create() at the picture's size.
    bool upload(const Image& picture);
    void release();

    // The record handed to the plugin (Width/Height, HardwareWidth/HardwareHeight, Handle).
    ffgl::FFGLTextureStruct record() const;
    unsigned int name() const { return texture_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    unsigned int texture_ = 0;
    int width_ = 0, height_ = 0, hardwareWidth_ = 0, hardwareHeight_ = 0;
};

// The host's output: an RGBA8 texture on its own framebuffer object, the size of the viewport.
class HostFramebuffer {
public:
    HostFramebuffer() = default;
    ~HostFramebuffer();
    HostFramebuffer(const HostFramebuffer&) = delete;
    HostFramebuffer& operator=(const HostFramebuffer&) = delete;

    bool create(int width, int height);
    void release();
    // Binds the framebuffer and sets glViewport to its size, as a host does before a frame.
    void bind() const;
    // Fills it with one colour (premultiplied, 0..1). Leaves it bound.
    void clear(float r, float g, float b, float a) const;
    // Reads it back: premultiplied RGBA8, top row first. Leaves the read binding as found.
    Image read() const;

    unsigned int framebuffer() const { return framebuffer_; }
    unsigned int texture() const { return texture_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    unsigned int framebuffer_ = 0;
    unsigned int texture_ = 0;
    int width_ = 0, height_ = 0;
};

// One plugin instance. Every call needs the GL context it was created in to be current.
class PluginInstance {
public:
    PluginInstance() = default;
    ~PluginInstance();  // deinstantiates when still live
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    // FF_INSTANTIATE_GL with the viewport (0, 0, width, height). False when the plugin answers
    // with the failure pointer (or null).
    bool instantiate(const PluginHost& host, int width, int height);
    // FF_DEINSTANTIATE_GL; the handle is dropped whatever the plugin answers.
    bool deinstantiate();

    bool valid() const { return instance_ != nullptr; }
    ffgl::FFInstanceID handle() const { return instance_; }
    const PluginHost& host() const { return host_; }

    // Parameter values cross as raw float bits (values in the plugin's reported range).
    bool setParameter(std::uint32_t index, float value);
    bool setParameterBits(std::uint32_t index, std::uint32_t bits);
    float parameter(std::uint32_t index) const;
    std::uint32_t parameterBits(std::uint32_t index) const;

    bool setTime(double seconds);                   // FF_SET_TIME (pointer to double)
    bool setBeatInfo(float bpm, float barPhase);    // FF_SET_BEATINFO
    // The host clock of one frame: FF_SET_TIME, then FF_SET_BEATINFO for a steady tempo, four
    // beats to the bar, a bar starting at host time beatOrigin.
    bool setClock(double seconds, float bpm, double beatOrigin = 0);
    bool resize(int width, int height);             // FF_RESIZE

    // One frame as a host draws it: binds the target's framebuffer, sets the viewport to its size,
    // calls FF_PROCESS_OPENGL with the one input and HostFBO = target, then unbinds.
    ffgl::FFResult processFrame(const InputTexture& input, const HostFramebuffer& target);
    // The same with any number of inputs: none for a source, two for a mixer.
    ffgl::FFResult processFrame(const std::vector<const InputTexture*>& inputs, const HostFramebuffer& target);
    // FF_PROCESS_OPENGL with a record the caller built (any texture count, null lists...). The
    // caller binds its framebuffer and viewport first.
    ffgl::FFResult process(const ffgl::ProcessOpenGLStruct& frame);

private:
    PluginHost host_;
    ffgl::FFInstanceID instance_ = nullptr;
};

}  // namespace orvo::host
