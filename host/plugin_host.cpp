/*
 * Implements the reference host over a single plugMain function pointer: PluginHost turns raw
 * calls into typed answers and reads the plugin's info, capabilities and parameters into
 * PluginInfo. InputTexture and HostFramebuffer own the GL texture and framebuffer handed to the
 * plugin as input and output, and PluginInstance forwards parameter, clock, resize and process
 * calls with its instance handle. readInfo needs no instance, readDisplayNames needs one, and
 * every GL-side call needs the context current.
 */
#include "host/plugin_host.h"

#include <GL/glew.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace orvo::host {

using namespace ffgl;

namespace {

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Each char goes through unsigned char first, since tolower on a negative char
               // value is undefined; sizes are compared first so std::equal never reads past b.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A fixed-size char field that is NUL-terminated only when shorter than the field.
std::string fixedText(const char* field, size_t size) {
    // strnlen stops at size, so a field filled to the brim without a NUL yields exactly size
    // characters.
    return std::string(field, strnlen(field, size));
}

}  // namespace

// An exact match anywhere wins over a case-insensitive one: with labels "Red", "RED" and query
// "RED" the result is 1, not 0.
int ParameterInfo::optionIndex(const std::string& label) const {
    for (size_t i = 0; i < optionLabels.size(); ++i)
        if (optionLabels[i] == label) return static_cast<int>(i);
    for (size_t i = 0; i < optionLabels.size(); ++i)
        if (equalsIgnoringCase(optionLabels[i], label)) return static_cast<int>(i);
    return -1;
}

const ParameterInfo* PluginInfo::findParameter(const std::string& wanted) const {
    for (const ParameterInfo& p : parameters)
        if (p.name == wanted || p.displayName == wanted) return &p;
    // The case-insensitive pass skips empty display names.
    for (const ParameterInfo& p : parameters)
        if (equalsIgnoringCase(p.name, wanted) || (!p.displayName.empty() && equalsIgnoringCase(p.displayName, wanted)))
            return &p;
    return nullptr;
}

FFMixed mixedValue(FFUInt32 value) {
    FFMixed mixed;
    mixed.PointerValue = nullptr;  // zero the whole union: the plugin may read all 8 bytes
    mixed.UIntValue = value;
    return mixed;
}

FFMixed mixedPointer(const void* pointer) {
    FFMixed mixed;
    mixed.PointerValue = const_cast<void*>(pointer);
    return mixed;
}

bool isFailPointer(const void* pointer) {
    const auto value = reinterpret_cast<std::uintptr_t>(pointer);
    // The FF_FAIL integer is compared against the pointer's bits, since plugins return it in the
    // pointer slot.
    return value == 0 || value == FF_FAIL;
}

// --- PluginHost ------------------------------------------------------------------------------

FFMixed PluginHost::call(FFUInt32 code, FFMixed input, FFInstanceID instance) const {
    // Needs a host built with a plugMain: the pointer is called without a check.
    return plugMain_(code, input, instance);
}

FFUInt32 PluginHost::callValue(FFUInt32 code, FFUInt32 value, FFInstanceID instance) const {
    return call(code, mixedValue(value), instance).UIntValue;
}

FFUInt32 PluginHost::callPointer(FFUInt32 code, const void* pointer, FFInstanceID instance) const {
    return call(code, mixedPointer(pointer), instance).UIntValue;
}

void* PluginHost::callForPointer(FFUInt32 code, FFMixed input, FFInstanceID instance) const {
    return call(code, input, instance).PointerValue;
}

// Only exactly FF_SUCCESS counts as success.
bool PluginHost::initialise() const { return callValue(FF_INITIALISE_V2, 0) == FF_SUCCESS; }

bool PluginHost::deinitialise() const { return callValue(FF_DEINITIALISE, 0) == FF_SUCCESS; }

bool PluginHost::readInfo(PluginInfo* info, std::string* error) const {
    // error is optional; every failure returns at once, leaving *info partly filled.
    auto fail = [error](const std::string& what) {
        if (error) *error = what;
        return false;
    };
    *info = PluginInfo{};
    const auto* basic = static_cast<const PluginInfoStruct*>(callForPointer(FF_GET_INFO, mixedValue(0)));
    if (isFailPointer(basic)) return fail("FF_GET_INFO gave no information");
    // The struct stays the plugin's; its fields are copied out at once.
    info->apiMajor = basic->APIMajorVersion;
    info->apiMinor = basic->APIMinorVersion;
    info->uniqueId = fixedText(basic->PluginUniqueID, sizeof basic->PluginUniqueID);
    info->name = fixedText(basic->PluginName, sizeof basic->PluginName);
    info->pluginType = basic->PluginType;

    const auto* extended =
        static_cast<const PluginExtendedInfoStruct*>(callForPointer(FF_GET_EXTENDED_INFO, mixedValue(0)));
    if (isFailPointer(extended)) return fail("FF_GET_EXTENDED_INFO gave no information");
    info->versionMajor = extended->PluginMajorVersion;
    info->versionMinor = extended->PluginMinorVersion;
    // A null Description or About pointer becomes an empty string.
    info->description = extended->Description ? extended->Description : "";
    info->about = extended->About ? extended->About : "";

    // supportsSetTime is true only for exactly FF_TRUE; the input counts are stored as answered.
    info->supportsSetTime = callValue(FF_GET_PLUGIN_CAPS, FF_CAP_SET_TIME) == FF_TRUE;
    info->minInputs = callValue(FF_GET_PLUGIN_CAPS, FF_CAP_MINIMUM_INPUT_FRAMES);
    info->maxInputs = callValue(FF_GET_PLUGIN_CAPS, FF_CAP_MAXIMUM_INPUT_FRAMES);

    const FFUInt32 count = callValue(FF_GET_NUM_PARAMETERS, 0);
    // FF_FAIL stops the read; a count of 0 gives an empty parameter list and success.
    if (count == FF_FAIL) return fail("FF_GET_NUM_PARAMETERS failed");
    for (FFUInt32 i = 0; i < count; ++i) {
        ParameterInfo p;
        p.index = i;
        const auto* name = static_cast<const char*>(callForPointer(FF_GET_PARAMETER_NAME, mixedValue(i)));
        if (isFailPointer(name)) return fail("FF_GET_PARAMETER_NAME failed for parameter " + std::to_string(i));
        p.name = name;
        p.type = callValue(FF_GET_PARAMETER_TYPE, i);
        if (p.type == FF_FAIL) return fail("FF_GET_PARAMETER_TYPE failed for " + p.name);
        // The default comes back as 32 raw bits in UIntValue and is reinterpreted as a float.
        p.defaultValue = bitsFloat(callValue(FF_GET_PARAMETER_DEFAULT, i));
        // Parameter i with range preset to 0..1, which stays if the plugin reports success without
        // writing it.
        GetRangeStruct range{i, {0, 1}};
        if (callPointer(FF_GET_RANGE, &range) != FF_SUCCESS) return fail("FF_GET_RANGE failed for " + p.name);
        p.minimum = range.range.min;
        p.maximum = range.range.max;
        // Queried for every parameter but checked only for option parameters.
        p.elementCount = callValue(FF_GET_NUM_PARAMETER_ELEMENTS, i);
        if (p.isOption()) {
            if (p.elementCount == FF_FAIL) return fail("no element count for option " + p.name);
            for (FFUInt32 e = 0; e < p.elementCount; ++e) {
                // The same parameter and element pair serves both the name and the value query.
                GetParameterElementNameStruct element{i, e};
                const auto* label =
                    static_cast<const char*>(callForPointer(FF_GET_PARAMETER_ELEMENT_NAME, mixedPointer(&element)));
                if (isFailPointer(label)) return fail("no name for element " + std::to_string(e) + " of " + p.name);
                p.optionLabels.emplace_back(label);
                p.optionValues.push_back(bitsFloat(callPointer(FF_GET_PARAMETER_ELEMENT_VALUE, &element)));
            }
        }
        info->parameters.push_back(std::move(p));
    }
    return true;
}

std::string PluginHost::displayName(FFInstanceID instance, std::uint32_t index) const {
    // Only 256 of the 257 zeroed bytes are offered, so the last byte stays NUL even for a
    // full-length name.
    char buffer[257] = {};  // the plugin writes at most maxToWrite characters and no NUL
    GetStringStruct query{index, {buffer, sizeof buffer - 1}};
    // A refusal gives "", which makes shownName() fall back to the name.
    if (callPointer(FF_GET_PARAM_DISPLAY_NAME, &query, instance) != FF_SUCCESS) return {};
    return buffer;
}

void PluginHost::readDisplayNames(FFInstanceID instance, PluginInfo* info) const {
    // Overwrites every display name, with "" where the instance gives none.
    for (ParameterInfo& p : info->parameters) p.displayName = displayName(instance, p.index);
}

// --- InputTexture ----------------------------------------------------------------------------

InputTexture::~InputTexture() { release(); }

bool InputTexture::create(const Image& picture, int hardwareWidth, int hardwareHeight,
                          std::array<std::uint8_t, 4> padding) {
    // The old texture is deleted even when the new picture is empty, which then returns false with
    // nothing allocated.
    release();
    if (picture.empty()) return false;
    // A hardware size smaller than the picture, including the default 0, grows to the picture's
    // size: a 100x50 picture asked at 128x64 gets a 128x64 allocation whose extra texels keep the
    // padding.
    hardwareWidth = std::max(hardwareWidth, picture.width);
    hardwareHeight = std::max(hardwareHeight, picture.height);
    std::vector<std::uint8_t> texels(static_cast<size_t>(hardwareWidth) * hardwareHeight * 4);
    // Pads the whole allocation; update() then overwrites only the picture's block at (0, 0).
    for (size_t i = 0; i < texels.size(); i += 4) std::memcpy(&texels[i], padding.data(), 4);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, hardwareWidth, hardwareHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    width_ = picture.width;
    height_ = picture.height;
    hardwareWidth_ = hardwareWidth;
    hardwareHeight_ = hardwareHeight;
    // create's result is update's, so a GL error during the upload fails create as well.
    return update(picture);
}

bool InputTexture::update(const Image& picture) {
    // The sub-image upload covers width_ x height_ at (0, 0), so a picture of another size is
    // refused rather than cropped.
    if (!texture_ || picture.width != width_ || picture.height != height_) return false;
    // GL rows go bottom-up: upload the picture's rows in reverse so its top is at uv.y = 1.
    const size_t stride = static_cast<size_t>(width_) * 4;
    std::vector<std::uint8_t> bottomUp(picture.rgba.size());
    for (int y = 0; y < height_; ++y)
        std::memcpy(&bottomUp[y * stride], &picture.rgba[(height_ - 1 - y) * stride], stride);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    // glGetError reports any pending error flag, including one raised by earlier GL calls.
    return glGetError() == GL_NO_ERROR;
}

bool InputTexture::upload(const Image& picture) {
    const bool sameSize = texture_ && picture.width == width_ && picture.height == height_;
    // The size check uses the picture size, not the hardware size; a size change re-creates with
    // hardware size 0 and zero padding.
    return sameSize ? update(picture) : create(picture);
}

void InputTexture::release() {
    if (texture_) glDeleteTextures(1, &texture_);
    texture_ = 0;
    // All sizes drop to 0, so record() of a released texture gives handle 0 and zero sizes.
    width_ = height_ = hardwareWidth_ = hardwareHeight_ = 0;
}

FFGLTextureStruct InputTexture::record() const {
    return FFGLTextureStruct{static_cast<FFUInt32>(width_), static_cast<FFUInt32>(height_),
                             static_cast<FFUInt32>(hardwareWidth_), static_cast<FFUInt32>(hardwareHeight_), texture_};
}

// --- HostFramebuffer -------------------------------------------------------------------------

HostFramebuffer::~HostFramebuffer() { release(); }

bool HostFramebuffer::create(int width, int height) {
    release();
    if (width <= 0 || height <= 0) return false;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // No data is given, so contents are undefined until cleared or drawn.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Unbinds to framebuffer 0, not to whatever was bound before.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    width_ = width;
    height_ = height;
    // release() also zeroes the sizes set just above, so a failed create leaves an all-zero
    // object.
    if (!complete) release();
    return complete;
}

void HostFramebuffer::release() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (texture_) glDeleteTextures(1, &texture_);
    framebuffer_ = texture_ = 0;
    width_ = height_ = 0;
}

void HostFramebuffer::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width_, height_);
}

void HostFramebuffer::clear(float r, float g, float b, float a) const {
    bind();
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
    // Leaves the clear colour at 0, 0, 0, 0, not the value it had before.
    glClearColor(0, 0, 0, 0);
}

Image HostFramebuffer::read() const {
    Image image(width_, height_);
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    // glReadPixels returns the bottom row first; the flip gives the top-first order Image uses.
    flipRows(image);
    return image;
}

// --- PluginInstance --------------------------------------------------------------------------

PluginInstance::~PluginInstance() { deinstantiate(); }

bool PluginInstance::instantiate(const PluginHost& host, int width, int height) {
    deinstantiate();
    // The instance keeps its own copy of the host, so later calls do not depend on the caller's
    // PluginHost object.
    host_ = host;
    // Negative sizes clamp to 0 before the unsigned cast, so -5 becomes 0 instead of wrapping
    // around.
    FFGLViewportStruct viewport{0, 0, static_cast<unsigned>(std::max(width, 0)),
                                static_cast<unsigned>(std::max(height, 0))};
    void* created = host_.callForPointer(FF_INSTANTIATE_GL, mixedPointer(&viewport));
    // On failure instance_ stays null, as deinstantiate() left it.
    if (isFailPointer(created)) return false;
    instance_ = created;
    return true;
}

bool PluginInstance::deinstantiate() {
    if (!instance_) return false;
    // instance_ is cleared whatever the plugin answers; with no live instance the result is false
    // and no call is made.
    const bool ok = host_.callValue(FF_DEINSTANTIATE_GL, 0, instance_) == FF_SUCCESS;
    instance_ = nullptr;
    return ok;
}

bool PluginInstance::setParameter(std::uint32_t index, float value) {
    return setParameterBits(index, floatBits(value));
}

bool PluginInstance::setParameterBits(std::uint32_t index, std::uint32_t bits) {
    SetParameterStruct set{};
    set.ParameterNumber = index;
    // mixedValue zeroes the whole union, so the float bits travel in the low half with the rest
    // zeroed.
    set.NewParameterValue = mixedValue(bits);
    return host_.callPointer(FF_SET_PARAMETER, &set, instance_) == FF_SUCCESS;
}

float PluginInstance::parameter(std::uint32_t index) const { return bitsFloat(parameterBits(index)); }

std::uint32_t PluginInstance::parameterBits(std::uint32_t index) const {
    // The answer is taken as raw bits; a failure code cannot be told apart from a value with the
    // same bits.
    return host_.callValue(FF_GET_PARAMETER, index, instance_);
}

bool PluginInstance::setTime(double seconds) {
    // The plugin gets a pointer to this local double, valid only for the call.
    return host_.callPointer(FF_SET_TIME, &seconds, instance_) == FF_SUCCESS;
}

bool PluginInstance::setBeatInfo(float bpm, float barPhase) {
    SetBeatinfoStruct beat{bpm, barPhase};
    return host_.callPointer(FF_SET_BEATINFO, &beat, instance_) == FF_SUCCESS;
}

bool PluginInstance::setClock(double seconds, float bpm, double beatOrigin) {
    // Bars elapsed since beatOrigin: 3 s at 120 bpm from origin 0 gives 3 * 120 / 60 / 4 = 1.5
    // bars, phase 0.5; 0 s from origin 1 gives -0.5, and floor keeps the phase at 0.5, inside
    // 0..1.
    const double bars = (seconds - beatOrigin) * bpm / 60.0 / 4.0;
    // FF_SET_TIME is sent first and FF_SET_BEATINFO is always sent too; the result is true only
    // when both succeed.
    const bool timeSet = setTime(seconds);
    return setBeatInfo(bpm, static_cast<float>(bars - std::floor(bars))) && timeSet;
}

bool PluginInstance::resize(int width, int height) {
    FFGLViewportStruct viewport{0, 0, static_cast<unsigned>(std::max(width, 0)),
                                static_cast<unsigned>(std::max(height, 0))};
    return host_.callPointer(FF_RESIZE, &viewport, instance_) == FF_SUCCESS;
}

FFResult PluginInstance::processFrame(const InputTexture& input, const HostFramebuffer& target) {
    return processFrame(std::vector<const InputTexture*>{&input}, target);
}

FFResult PluginInstance::processFrame(const std::vector<const InputTexture*>& inputs, const HostFramebuffer& target) {
    // Records are all built before any pointer to them is taken, since a later push_back could
    // move them and leave dangling pointers.
    std::vector<FFGLTextureStruct> records;
    for (const InputTexture* input : inputs) records.push_back(input->record());
    std::vector<FFGLTextureStruct*> textures;
    for (FFGLTextureStruct& record : records) textures.push_back(&record);
    ProcessOpenGLStruct frame{};
    frame.numInputTextures = static_cast<FFUInt32>(textures.size());
    // With no inputs the plugin gets a count of 0 and a null list.
    frame.inputTextures = textures.empty() ? nullptr : textures.data();
    frame.HostFBO = target.framebuffer();
    target.bind();
    const FFResult result = process(frame);
    // Unbinds to framebuffer 0 afterwards, not to whatever the caller had bound.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return result;
}

FFResult PluginInstance::process(const ProcessOpenGLStruct& frame) {
    return host_.callPointer(FF_PROCESS_OPENGL, &frame, instance_);
}

}  // namespace orvo::host
