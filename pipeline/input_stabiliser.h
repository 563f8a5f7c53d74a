// The input stabiliser: smooths the alpha of the host's picture over time so a keyed edge does
// not flicker. Its output replaces the input picture for the rest of the frame.
#pragma once

#include "pipeline/frame_context.h"
#include "pipeline/one_program_pass.h"
#include "gl/target_sizing.h"

namespace orvo {

extern const char* const kInputStabiliserFragment;
const PassDescriptorRef& inputStabiliserDescriptor();

// The input's hardware size (at least 1 each way), limited to the working size while the
// render scale is below 0.999.
Size stabiliserSize(int inputHardwareWidth, int inputHardwareHeight, float scale, Size working);

class InputStabiliser : public OneProgramPass {
public:
    InputStabiliser();
    // The program and the pair; the recorded size goes back to 0 and the was-on flag to false.
    void release();

    // Allocates the pair (GL_RGBA8) when the size differs from the recorded one or a target is
    // missing; *reallocated tells whether it did, and the history then restarts. False when an
    // allocation failed: the pair is then released and the size not recorded.
    bool ensure(Size size, bool* reallocated);

    // Blends ctx.input with the pair's latest into the other target, flips, counts the warm-up
    // down and makes the target just written the current input. amin = 1 - keep.
    void draw(FrameContext& ctx, float amin);

    PingPongPair& pair() { return pair_; }
    const PingPongPair& pair() const { return pair_; }
    Size size() const { return {sizing_.width(), sizing_.height()}; }

    // The history starts again: two frames of warm-up.
    void restart() { warm = 2; }
    // Whether the stabiliser runs this frame. start() restarts a stabiliser that was off in the
    // previous frame and says whether it did.
    bool start() {
        const bool restarted = !wasOn;
        if (restarted) restart();
        wasOn = true;
        return restarted;
    }
    void stop() { wasOn = false; }

    int warm = 2;          // warm-up counter
    bool wasOn = false;    // ran in the previous frame

private:
    PingPongPair pair_;
    TargetSizing sizing_;  // recorded pair size, 0 while none
};

}  // namespace orvo
