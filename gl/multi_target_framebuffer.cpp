/*
 * Implements a move-only owner of one framebuffer name, built by makeColourFramebuffer over up to
 * eight render targets of one size. Attach fills it and Release empties it; the destructor and the
 * move assignment assert that no name is held, so owners must Release before either.
 */
#include "gl/multi_target_framebuffer.h"

#include <cassert>
#include <utility>

namespace orvo {

namespace {
// GL 4.1 guarantees at least eight colour attachments and draw buffers.
constexpr size_t kMostOutputs = 8;
}  // namespace

MultiTargetFramebuffer::~MultiTargetFramebuffer() {
    assert(framebuffer == 0 && "multi-target framebuffer destroyed with its name held");
}

// Starts from the default members, so the held-name assert in the move assignment passes.
MultiTargetFramebuffer::MultiTargetFramebuffer(MultiTargetFramebuffer&& other) noexcept { *this = std::move(other); }

MultiTargetFramebuffer& MultiTargetFramebuffer::operator=(MultiTargetFramebuffer&& other) noexcept {
    if (this != &other) {
        assert(framebuffer == 0 && "moving over a held framebuffer");
        width = std::exchange(other.width, 0);
        height = std::exchange(other.height, 0);
        framebuffer = std::exchange(other.framebuffer, 0);
    }
    return *this;
}

bool MultiTargetFramebuffer::Attach(std::initializer_list<const RenderTarget*> targets) {
    // An already held name, an empty list, more than eight targets or a null first entry fail
    // here; a list of a 64 x 36 and a 64 x 37 target fails in the loop below.
    if (framebuffer != 0 || targets.size() == 0 || targets.size() > kMostOutputs || !*targets.begin()) return false;
    const RenderTarget& first = **targets.begin();
    for (const RenderTarget* t : targets)
        if (!t || !t->allocated() || t->width != first.width || t->height != first.height) return false;

    // Names are copied in list order, so target i becomes colour attachment i; the size is set
    // only after a non-zero name returns, so a failed attach holds nothing.
    GLuint textures[kMostOutputs] = {};
    size_t count = 0;
    for (const RenderTarget* t : targets) textures[count++] = t->texture;
    framebuffer = makeColourFramebuffer(textures, count);
    if (framebuffer == 0) return false;
    width = first.width;
    height = first.height;
    return true;
}

void MultiTargetFramebuffer::Release() {
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    framebuffer = 0;
    width = height = 0;
}

}  // namespace orvo
