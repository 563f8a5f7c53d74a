// A small framebuffer to draw throw-away work into, so GL timing code has real GPU work to time.
#pragma once

#include <GL/glew.h>

namespace orvo::test {

class ScratchTarget {
public:
    // Needs a current context. 64x36 RGBA8.
    ScratchTarget();
    ~ScratchTarget();
    ScratchTarget(const ScratchTarget&) = delete;
    ScratchTarget& operator=(const ScratchTarget&) = delete;

    // Clears the target to a colour that changes with `step` and reads one pixel back, restoring
    // the framebuffer binding, viewport and clear colour it found. Returns the red byte read.
    unsigned char draw(int step);

private:
    GLuint texture_ = 0;
    GLuint framebuffer_ = 0;
};

}  // namespace orvo::test
