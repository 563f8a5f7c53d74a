// The targets of the 480-texel-wide field, allocated together and recreated when the field
// height changes, with the indices and warm-up counters of the histories they hold.
#pragma once

#include "gl/multi_target_framebuffer.h"
#include "gl/render_target.h"
#include "gl/target_sizing.h"

namespace orvo {

// Format of the flow terms. Measured on the physics tests' fields against sampling the field at
// every window point: with half floats the velocity strays up to 3.6 times 1e-3 of its length,
// with single floats within 0.97 times, which is the rounding of the two ways.
constexpr GLenum kFlowTermsFormat = GL_RGBA32F;

// A history kept in a ping-pong pair with its warm-up counter (warmFlag(warm) is 1 once it has
// two frames behind it).
struct FieldHistory : PingPongPair {
    int warm = 2;
    // Starts again: two frames of warm-up, and both targets cleared to 0 when the pass reads its
    // previous frame's values, not only gated by the warm-up.
    void restart(bool clearContents);
};

// The physics history: the physics pass writes both of its outputs of one index at once, so
// the two pairs are one, under one index.
struct PhysicsHistory {
    RenderTarget body[2];    // rg body velocity, ba spring displacement (physField)
    RenderTarget spring[2];  // rg spring velocity, b/a previous field signal
    int index = 0;
    int warm = 2;

    RenderTarget& latest() { return body[index]; }
    const RenderTarget& latest() const { return body[index]; }
    RenderTarget& latestSpring() { return spring[index]; }
    const RenderTarget& latestSpring() const { return spring[index]; }
    void flip() { index ^= 1; }
    bool allocated() const;
    bool reallocate(unsigned width, unsigned height, GLenum internalFormat);
    void release();
    // Starts again: two frames of warm-up, all four targets cleared to 0.
    void restart();
};

struct FieldTargets {
    RenderTarget mask;          // mask field before stabilising
    RenderTarget blurTemp;      // horizontal blur of the mask
    FieldHistory field;         // stabilised mask field (maskField)
    FieldHistory motion;        // motion field (motionField)
    PhysicsHistory physics;     // body (physField) and spring pairs
    RenderTarget inertia;       // low-passed displacement (inertiaField), generic inertia only
    RenderTarget flowTerms;     // per texel: x and y central differences of the flow signal, its change
    RenderTarget neighbourTerms;  // per texel: body velocity (rg) and small-blur mask (b), copied for the neighbour ring
    // The mask target at location 0 and motion.targets[i] at location 1 (with the motion pass).
    MultiTargetFramebuffer maskAndMotionOutputs[2];
    // Both physics outputs of one index at once: physics.spring[i] at location 0,
    // physics.body[i] at location 1.
    MultiTargetFramebuffer physicsOutputs[2];
    // The flow-terms pass's two outputs: flowTerms at location 0, neighbourTerms at location 1.
    MultiTargetFramebuffer flowOutputs;

    // Allocates or keeps every field target for (480, h). On a new size each history restarts
    // (FieldHistory::restart, PhysicsHistory::restart) and *restarted is set, so the frame's
    // step can restart with them. False when a target cannot be had; the size is then not
    // recorded and the next frame tries again.
    bool ensure(int width, int height, bool motionPass, bool genericInertia, bool* restarted = nullptr);
    void release();

    // The size recorded once every target of an allocation succeeded; 0 until then.
    int width() const { return sizing_.width(); }
    int height() const { return sizing_.height(); }

private:
    bool complete(bool motionPass, bool genericInertia) const;
    bool allocate(unsigned width, unsigned height, bool motionPass, bool genericInertia);

    TargetSizing sizing_;
};

// warm = 1 only once a history has two frames behind it.
inline float warmFlag(int counter) { return counter < 1 ? 1.0f : 0.0f; }
inline void countDown(int& counter) {
    if (counter > 0) --counter;
}

}  // namespace orvo
