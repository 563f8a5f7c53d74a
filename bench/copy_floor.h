// The floor any effect pays: a plain copy of the input texture into the host framebuffer at the
// same size, one full-screen triangle with one texture read per pixel, timed like a frame.
#pragma once

#include "host/plugin_host.h"

#include <GL/glew.h>

namespace orvo::bench {

class CopyFloor {
public:
    CopyFloor() = default;
    ~CopyFloor();
    CopyFloor(const CopyFloor&) = delete;
    CopyFloor& operator=(const CopyFloor&) = delete;

    // Compiles the copy program; needs the context current.
    bool create();
    void release();
    // Copies input into output; milliseconds with the GL work finished before and after.
    double run(const host::InputTexture& input, const host::HostFramebuffer& output) const;

private:
    GLuint program_ = 0;
    GLuint vertexArray_ = 0;
    GLint maxUVLocation_ = -1;
};

}  // namespace orvo::bench
