// Echo history: the last one to four input pictures, captured at a fixed interval into a ring
// of GL_RGBA8 targets, and their binding on the effect program as echoTex0..3, newest first.
#pragma once

#include "gl/shader.h"
#include "pipeline/frame_context.h"
#include "pipeline/texture_units.h"
#include "gl/pass_program.h"
#include "gl/target_sizing.h"
#include "gl/unit_textures.h"

#include <vector>

namespace orvo {

extern const char* const kEchoCopyFragment;
const PassDescriptorRef& echoCopyDescriptor();

constexpr int kEchoSlots = 4;

struct EchoSettings {
    int frames = 0;         // 1..4
    float scale = 0.5f;     // relative to the host viewport
    double interval = 0.1;  // seconds between captures (the Delay parameter when there is one)
};

class EchoHistory {
public:
    bool compile();
    // Program and slots; the recorded size, the write index and the last capture time reset.
    void release();

    // Stage "hist": (re)allocates the ring at the echo size and captures the current input when
    // the interval has passed, or into every slot after a full reset.
    void capture(const FrameContext& ctx, const EchoSettings& settings);

    // Main pass: the slots, newest first, as echoTex0..3 on units 9..12, appended to textures;
    // then echoAge and echoCount on the effect program (current). Neither does anything while
    // the ring is not allocated.
    void lendTextures(int frames, std::vector<UnitTexture>& textures) const;
    void setUniforms(ffglex::FFGLShader& program, double now, int frames) const;

    const RenderTarget& slot(int i) const { return slots_[i]; }
    Size size() const { return {sizing_.width(), sizing_.height()}; }
    int writeIndex() const { return writeIndex_; }
    double lastCapture() const { return lastCapture_; }

private:
    void releaseSlots();
    void copyInto(const RenderTarget& slot, const FrameContext& ctx);

    PassProgram copy_;
    RenderTarget slots_[kEchoSlots];
    TargetSizing sizing_;        // recorded ring size, 0 while not allocated
    int writeIndex_ = 0;         // slot the next capture writes
    double lastCapture_ = -1.0;  // plugin clock at the last capture; -1 forces a full reset
    double captureTime_[kEchoSlots] = {};
};

}  // namespace orvo
