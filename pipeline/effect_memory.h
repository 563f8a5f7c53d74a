// Effect memory for effects that ask for it: the echo history of past input pictures ("hist"),
// the pre-pass ("pre") and the state passes ("state"), with what the main pass binds from them.
#pragma once

#include "pipeline/frame_context.h"

class FXBase;

namespace orvo {

class EffectMemory {
public:
    explicit EffectMemory(FXBase& owner) : owner_(owner) {}

    // GL initialisation: the state and pre variants of the effect program (each only when
    // enabled), then the echo copy program (only with echo frames).
    bool compileStateAndPrePrograms();
    bool compileEchoProgram();
    void release();

    void runHist(FrameContext& ctx);
    void runPre(FrameContext& ctx);
    void runState(FrameContext& ctx);

    // Main pass: binds echo, state and pre textures and their uniforms on the effect program
    // (current), and unbinds them again after the draw.
    void bindForMainPass(const FrameContext& ctx);
    void unbindAfterMainPass();

private:
    FXBase& owner_;
};

}  // namespace orvo
