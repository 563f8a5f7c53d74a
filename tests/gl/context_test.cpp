/*
 * Gets the shared headless context, checks its version string and numbers, then clears a 4x4 RGBA8
 * texture through a framebuffer, reads it back as floats and deletes what it made.
 */
#include "support/gl_test_context.h"

#include <gtest/gtest.h>

#include <cstring>

// The test bed itself: a real 4.1 core context that draws and reads back.
TEST(HeadlessContext, ClearsAndReadsBackA41CoreContext) {
    ASSERT_TRUE(orvo::test::ensureGLContext());
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_NE(std::strstr(version, "Core"), nullptr) << version;
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Folds the version into one number: 4.1 gives 41 and 3.3 gives 33; this holds while the minor
    // version stays below 10.
    EXPECT_GE(major * 10 + minor, 41);

    GLuint texture = orvo::test::makeTextureRGBA8(4, 4, {});
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    auto pixels = orvo::test::readPixelsFloat(0, 0, 4, 4);
    // The tolerance is one step of an 8-bit channel, since 0.25 can only be stored as about
    // 64/255.
    EXPECT_NEAR(pixels[0], 0.25f, 1.0f / 255);
    EXPECT_NEAR(pixels[2], 0.75f, 1.0f / 255);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &texture);
    // Puts back OpenGL's default clear colour.
    glClearColor(0, 0, 0, 0);
    EXPECT_EQ(orvo::test::drainGLErrors(), "");
}
