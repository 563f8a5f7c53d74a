// The reveal history: a per-pixel trail of change between consecutive stabilised frames, at
// the stabiliser's size (revealField: r history, g raw change after a neighbourhood vote).
// The effect shows its own picture only where this trail is, when the motion reveal is on.
#pragma once

#include "pipeline/frame_context.h"
#include "pipeline/one_program_pass.h"

namespace orvo {

extern const char* const kRevealFragment;
const PassDescriptorRef& revealDescriptor();

// Change of luma (or of 0.8 x alpha) that counts a pixel as changed: 0.14 - 0.11 x Motion_Sens.
float revealThreshold(float motionSens);

struct RevealUniforms {
    float thr = 0.0f;
    float decay = 0.0f;
    float warm = 0.0f;
};

class RevealHistory : public OneProgramPass {
public:
    RevealHistory();

    // Compiles at the first call. A failure is remembered and not retried until release(), so
    // its log is printed once.
    bool ensureProgram();
    // Allocates the pair at the given size when it does not exist yet, cleared to 0, with the
    // warm-up at 2. On failure both targets are released and the warm-up is 2.
    bool ensurePair(Size size);
    // The history starts again: two frames of warm-up.
    void restart() { warm = 2; }
    // The pictures it compares changed size: the pair goes (the next ensurePair allocates it at
    // the new size) and the history restarts.
    void restartAtNewSize() {
        pair_.release();
        restart();
    }
    // Whether the reveal is active this frame: one that becomes active restarts.
    void follow(bool active) {
        if (active && !wasOn) restart();
        wasOn = active;
    }
    void stop() { wasOn = false; }
    // Program, pair, the failed flag and the was-on flag.
    void release();

    // Votes over the 3 x 3 neighbourhood of curTex against prevTex, writes the pair's other
    // target, flips and counts the warm-up down.
    void draw(const ffglex::FFGLScreenQuad& quad, GLuint curTex, GLuint prevTex, const RevealUniforms& u);

    // The latest target's texture, 0 while there is none.
    GLuint latestTexture() const { return pair_.allocated() ? pair_.targets[pair_.index].texture : 0; }
    PingPongPair& pair() { return pair_; }
    bool failed() const { return failed_; }

    int warm = 2;        // warm-up counter
    bool wasOn = false;  // the reveal was active in the previous frame

private:
    PingPongPair pair_;
    bool failed_ = false;
};

}  // namespace orvo
