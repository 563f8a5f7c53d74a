/*
 * Owns a 64x36 texture attached to its own framebuffer and clears it on request, so GL timing
 * tests have real GPU work to measure. The constructor and draw both restore the framebuffer
 * binding they found, so the caller's GL state is left as it was.
 */
#include "support/scratch_target.h"

#include "support/gl_test_context.h"

namespace orvo::test {

namespace {
constexpr int kWidth = 64;
constexpr int kHeight = 36;
}  // namespace

ScratchTarget::ScratchTarget() {
    texture_ = makeTextureRGBA8(kWidth, kHeight, {});
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

ScratchTarget::~ScratchTarget() {
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &texture_);
}

unsigned char ScratchTarget::draw(int step) {
    GLint previous = 0;
    GLint viewport[4] = {};
    GLfloat clear[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, kWidth, kHeight);
    // Red follows step modulo 256: step 51 clears red to 0.2 and should read back as 51, and step
    // 307 wraps to the same value.
    glClearColor(static_cast<float>(step % 256) / 255.0f, 0.5f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const unsigned char red = readPixelsRGBA8(0, 0, 1, 1)[0];
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return red;
}

}  // namespace orvo::test
