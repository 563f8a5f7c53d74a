/*
 * Manages the GL names behind render targets. Allocate creates an RGBA texture of the given size
 * and format and a framebuffer that draws into it. Release deletes whatever names are held, and a
 * move hands them over and zeroes the source. A PingPongPair allocates two equal targets or
 * neither. makeColourFramebuffer and clearTarget change GL bindings and restore the ones they
 * found, and debug builds assert that every name was released before destruction.
 */
#include "gl/render_target.h"

#include <cassert>
#include <utility>
#include <vector>

namespace orvo {

namespace {
#if defined(ORVO_TEST_HOOKS)
std::function<bool(unsigned, unsigned, GLenum)> g_failAllocation;
#endif
}  // namespace

RenderTarget::~RenderTarget() {
    assert(framebuffer == 0 && texture == 0 && "render target destroyed with GL names held");
}

RenderTarget::RenderTarget(RenderTarget&& other) noexcept { *this = std::move(other); }

// Taking names over a held framebuffer would lose it; the source is zeroed so its own destructor's
// assert passes.
RenderTarget& RenderTarget::operator=(RenderTarget&& other) noexcept {
    if (this != &other) {
        assert(framebuffer == 0 && "moving over a held render target");
        width = std::exchange(other.width, 0);
        height = std::exchange(other.height, 0);
        internalFormat = std::exchange(other.internalFormat, 0);
        framebuffer = std::exchange(other.framebuffer, 0);
        renderbuffer = std::exchange(other.renderbuffer, 0);
        texture = std::exchange(other.texture, 0);
    }
    return *this;
}

// Fails without touching GL when the target is already held, for a zero size, or when the test
// hook refuses; a failure after the texture was made releases it, leaving width and height 0.
bool RenderTarget::Allocate(unsigned w, unsigned h, GLenum format) {
    if (framebuffer != 0) return false;
    if (w == 0 || h == 0) return false;
#if defined(ORVO_TEST_HOOKS)
    if (g_failAllocation && g_failAllocation(w, h, format)) return false;
#endif
    // Beyond the driver's limit glTexImage2D would leave an error for the host to find, and
    // llvmpipe corrupts its stack on a height of 2^31 - 1: refuse before asking.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (w > static_cast<unsigned>(maxSize) || h > static_cast<unsigned>(maxSize)) return false;
    // The caller's 2D texture binding is saved here and restored once setup is done.
    GLint previousTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // An integer texture is read only with texelFetch, and filtering other than nearest would
    // leave it incomplete.
    const bool integer = format == GL_RGBA32UI;
    // RGBA8 is given as bytes and RGBA32UI as unsigned integers with an integer pixel format; any
    // other format is given as floats. No pixel data is uploaded.
    const GLenum type = format == GL_RGBA8 ? GL_UNSIGNED_BYTE : integer ? GL_UNSIGNED_INT : GL_FLOAT;
    const GLint filter = integer ? GL_NEAREST : GL_LINEAR;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0,
                 integer ? GL_RGBA_INTEGER : GL_RGBA, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A single level with no mipmaps keeps the texture complete, whichever filter is used for
    // minification.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));

    // An incomplete framebuffer gives 0 here, and Release then deletes the texture just created.
    framebuffer = makeColourFramebuffer(&texture, 1);
    if (framebuffer == 0) {
        Release();
        return false;
    }
    width = w;
    height = h;
    internalFormat = format;
    return true;
}

void RenderTarget::Release() {
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (renderbuffer) glDeleteRenderbuffers(1, &renderbuffer);
    if (texture) glDeleteTextures(1, &texture);
    framebuffer = renderbuffer = texture = 0;
    width = height = 0;
}

// Releasing first lets Allocate proceed, since it refuses a held target; a failure on either side
// releases both, so the pair is allocated whole or not at all.
bool PingPongPair::reallocate(unsigned width, unsigned height, GLenum internalFormat) {
    release();
    if (targets[0].Allocate(width, height, internalFormat) && targets[1].Allocate(width, height, internalFormat))
        return true;
    release();
    return false;
}

void PingPongPair::release() {
    targets[0].Release();
    targets[1].Release();
}

// The textures go on colour attachments 0 to count-1 in order. The caller's draw and read bindings
// are restored before returning, and an incomplete framebuffer is deleted and 0 returned.
GLuint makeColourFramebuffer(const GLuint* textures, std::size_t count) {
    GLint previousDraw = 0, previousRead = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    std::vector<GLenum> outputs;
    for (std::size_t i = 0; i < count; ++i) {
        outputs.push_back(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i));
        glFramebufferTexture2D(GL_FRAMEBUFFER, outputs.back(), GL_TEXTURE_2D, textures[i], 0);
    }
    // The draw-buffer list belongs to the framebuffer object, so it is set once here.
    glDrawBuffers(static_cast<GLsizei>(outputs.size()), outputs.data());
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    if (!complete) {
        glDeleteFramebuffers(1, &framebuffer);
        return 0;
    }
    return framebuffer;
}

void clearTarget(const RenderTarget& target) {
    if (!target.allocated()) return;
    // The draw and read bindings and the viewport are saved and restored around a clear of the
    // whole target to transparent black.
    GLint previousDraw = 0, previousRead = 0, viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, static_cast<GLsizei>(target.width), static_cast<GLsizei>(target.height));
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

#if defined(ORVO_TEST_HOOKS)
namespace testing {
// While the predicate returns true for a size and format, Allocate fails before creating any GL
// name; an empty function turns this off.
void setAllocationFailure(std::function<bool(unsigned, unsigned, GLenum)> predicate) {
    g_failAllocation = std::move(predicate);
}
}  // namespace testing
#endif

}  // namespace orvo
