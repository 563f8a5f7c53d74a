// The host side of the fuzz target: one headless GL context, the plugin linked in and reached only
// through plugMain, two instance slots, host framebuffers and input textures of several sizes,
// and a long-lived instance that keeps every program compiled, as another layer of a show would.
// Every call is checked as it returns; a broken rule prints what happened and aborts, so
// libFuzzer keeps the input.
#pragma once

#include "ffgl/ffgl_abi.h"

#include <cstdint>

namespace orvo::fuzz {

// What a host hands with FF_PROCESS_OPENGL, each field chosen by the input.
struct FrameRecord {
    std::uint8_t framebuffer = 2;       // which host framebuffer (index modulo the count)
    std::uint8_t viewportShape = 0;     // the whole framebuffer, an empty viewport, or a part of it
    std::uint32_t textureCount = 1;     // numInputTextures as the host claims it
    std::uint8_t listShape = 0;         // a list of textures, a null list, or a null first entry
    std::uint8_t handle = 0;            // the picture texture, a 1 x 1 texture, or texture 0
    std::uint32_t width = 64, height = 36, hardwareWidth = 64, hardwareHeight = 36;
};

class FrameHost {
public:
    static FrameHost& get();

    void beginInput();
    // Deinstantiates what the input left alive, then checks that no GL object outlives it.
    void endInput();

    // `which` chooses the handle a call goes to: mostly the slot's own, sometimes a stale handle,
    // a pointer the plugin never gave out, or null.
    void instantiate(int slot, const ffgl::FFGLViewportStruct* viewport);
    void deinstantiate(int slot, std::uint8_t which);
    void process(int slot, std::uint8_t which, const FrameRecord& frame);
    void setParameter(int slot, std::uint8_t which, std::uint32_t index, float value);
    void resize(int slot, const ffgl::FFGLViewportStruct* viewport);
    void setTime(int slot, bool nullPointer, double seconds);
    void setBeat(int slot, bool nullPointer, float bpm, float barPhase);
    // Any code, with structured requests for the codes that take one.
    void query(int slot, std::uint8_t which, std::uint32_t code, std::uint32_t value);

private:
    FrameHost();
};

}  // namespace orvo::fuzz
