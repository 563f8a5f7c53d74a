// One colour texture on a framebuffer of its own (linear filtering, or nearest for the
// unsigned-integer format; clamp to edge, no mipmaps, no depth), the ping-pong pair built from
// two of them, and the clear every reset uses.
#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <functional>

namespace orvo {

class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(RenderTarget&& other) noexcept;
    RenderTarget& operator=(RenderTarget&& other) noexcept;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Fails at once when the target already holds a framebuffer: callers release first.
    // Restores the draw and read framebuffer bindings it found.
    bool Allocate(unsigned width, unsigned height, GLenum internalFormat);
    // Deletes every name it holds and forgets the size.
    void Release();
    bool allocated() const { return framebuffer != 0; }

    unsigned width = 0;
    unsigned height = 0;
    GLenum internalFormat = 0;
    GLuint framebuffer = 0;
    GLuint renderbuffer = 0;  // never created here; deleted when present
    GLuint texture = 0;
};

// Two equal targets; index names the one holding the latest result. A pass reads latest()
// and draws into other(), then flips.
struct PingPongPair {
    RenderTarget targets[2];
    int index = 0;

    RenderTarget& latest() { return targets[index]; }
    const RenderTarget& latest() const { return targets[index]; }
    RenderTarget& other() { return targets[index ^ 1]; }
    void flip() { index ^= 1; }
    bool allocated() const { return targets[0].allocated() && targets[1].allocated(); }
    // Releases both, then allocates both; on failure both are released again.
    bool reallocate(unsigned width, unsigned height, GLenum internalFormat);
    void release();
};

// A new framebuffer that draws into count 2D textures, on colour attachments 0, 1, ... in order.
// Restores the draw and read framebuffer bindings it found. 0, holding nothing, when the
// framebuffer is not complete.
GLuint makeColourFramebuffer(const GLuint* textures, std::size_t count);

// Clears a target to (0, 0, 0, 0) with a viewport of its size; restores the framebuffer
// bindings and the viewport. Leaves the clear colour at (0, 0, 0, 0).
void clearTarget(const RenderTarget& target);

#if defined(ORVO_TEST_HOOKS)
namespace testing {
// When set, an allocation for which the predicate answers true fails as if the driver refused it.
void setAllocationFailure(std::function<bool(unsigned width, unsigned height, GLenum format)> predicate);
}  // namespace testing
#endif

}  // namespace orvo
