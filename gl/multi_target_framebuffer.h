// A framebuffer of its own that draws into the textures of several render targets at once: colour
// output location i of a pass lands in the i-th target. The targets keep their textures; this
// holds only the framebuffer name.
#pragma once

#include "gl/render_target.h"

#include <GL/glew.h>

#include <initializer_list>

namespace orvo {

class MultiTargetFramebuffer {
public:
    MultiTargetFramebuffer() = default;
    ~MultiTargetFramebuffer();
    MultiTargetFramebuffer(MultiTargetFramebuffer&& other) noexcept;
    MultiTargetFramebuffer& operator=(MultiTargetFramebuffer&& other) noexcept;
    MultiTargetFramebuffer(const MultiTargetFramebuffer&) = delete;
    MultiTargetFramebuffer& operator=(const MultiTargetFramebuffer&) = delete;

    // Attaches the targets' textures in order; all must be allocated and of one size. Fails at
    // once when a framebuffer is already held (callers release first). Restores the draw and
    // read framebuffer bindings it found; on failure holds nothing.
    bool Attach(std::initializer_list<const RenderTarget*> targets);
    // Deletes the framebuffer (the targets' textures stay) and forgets the size.
    void Release();
    bool allocated() const { return framebuffer != 0; }

    unsigned width = 0;
    unsigned height = 0;
    GLuint framebuffer = 0;
};

}  // namespace orvo
