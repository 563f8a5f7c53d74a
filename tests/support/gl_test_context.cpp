/*
 * Owns the process-wide headless GL context and provides small texture and read-back helpers;
 * every helper works on whatever context is current, so ensureGLContext() must have succeeded
 * first.
 */
#include "support/gl_test_context.h"

#include "host/headless_context.h"

#include <gtest/gtest.h>

namespace orvo::test {

bool ensureGLContext() {
    // The statics keep the context across calls: it is created once and made current on every
    // call, which also brings it back if another context was made current meanwhile.
    static host::HeadlessContext* context = nullptr;
    static std::string error;
    if (!context) {
        auto* created = new host::HeadlessContext;  // lives for the process
        // On failure the context stays null, so the next call tries to create one again and each
        // calling test gets its own failure.
        if (!created->create()) {
            error = created->error();
            delete created;
            ADD_FAILURE() << "no headless GL context: " << error;
            return false;
        }
        context = created;
    }
    if (!context->makeCurrent()) {
        ADD_FAILURE() << "cannot make the test context current";
        return false;
    }
    return true;
}

namespace {
// Restores the active unit's 2D binding afterwards so the caller's binding survives; a null data
// pointer leaves the storage allocated but unfilled. The pixel source format is always RGBA.
GLuint makeTexture(int width, int height, GLenum internalFormat, GLenum type, const void* data) {
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, GL_RGBA, type, data);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return texture;
}
}  // namespace

GLuint makeTextureRGBA8(int width, int height, const std::vector<unsigned char>& rgba) {
    return makeTexture(width, height, GL_RGBA8, GL_UNSIGNED_BYTE, rgba.empty() ? nullptr : rgba.data());
}

GLuint makeTextureRGBA32F(int width, int height, const std::vector<float>& rgba) {
    return makeTexture(width, height, GL_RGBA32F, GL_FLOAT, rgba.empty() ? nullptr : rgba.data());
}

std::vector<float> readPixelsFloat(int x, int y, int width, int height) {
    // Four components per pixel, with the product computed in size_t rather than int; for example
    // 3 x 2 gives 24 floats.
    std::vector<float> out(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_FLOAT, out.data());
    return out;
}

std::vector<unsigned char> readPixelsRGBA8(int x, int y, int width, int height) {
    std::vector<unsigned char> out(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

std::vector<float> readTextureFloat(GLuint texture, int width, int height) {
    GLint previousRead = 0;
    // A temporary read framebuffer exposes the texture to glReadPixels, and the previous read
    // binding is restored before that framebuffer is deleted.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<float> out = readPixelsFloat(0, 0, width, height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    glDeleteFramebuffers(1, &fbo);
    return out;
}

std::string drainGLErrors() {
    std::string text;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        char buffer[32];
        // Each error becomes four hex digits, separated by single spaces.
        std::snprintf(buffer, sizeof buffer, "%s0x%04X", text.empty() ? "" : " ", e);
        text += buffer;
    }
    return text;
}

}  // namespace orvo::test
