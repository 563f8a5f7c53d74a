/*
 * Checks RenderTarget allocation and release, PingPongPair reallocation, and SharedTargetSlot
 * sharing against a live GL context that every test first makes current with
 * test::ensureGLContext. Failures are forced through orvo::testing::setAllocationFailure, and each
 * test that sets a predicate resets it with an empty function so later allocations succeed. The
 * pool tests compare sharedTargetPoolSize with the value captured at their start, so records left
 * by other tests do not affect them. GL object names are captured before Release so glIsTexture
 * and glIsFramebuffer can show that the objects were deleted.
 */
#include "host/headless_context.h"
#include "gl/render_target.h"
#include "gl/shared_target_pool.h"
#include "support/gl_test_context.h"

#include <gtest/gtest.h>

using namespace orvo;

// Each format is paired with the texture red type it must produce: normalized for RGBA8, float for
// both float formats.
TEST(RenderTarget, AllocateFailsWhileHeldAndReleaseDeletesEverything) {
    ASSERT_TRUE(test::ensureGLContext());
    struct Case {
        GLenum format;
        GLenum type;
    } cases[] = {{GL_RGBA8, GL_UNSIGNED_NORMALIZED}, {GL_RGBA16F, GL_FLOAT}, {GL_RGBA32F, GL_FLOAT}};
    for (const Case& c : cases) {
        RenderTarget target;
        ASSERT_TRUE(target.Allocate(8, 4, c.format));
        // The names are copied now because the later checks must compare against them after
        // Release has reset the target's fields.
        const GLuint framebuffer = target.framebuffer, texture = target.texture;
        // The second call asks for 16 x 16; width staying 8 and the same framebuffer show that
        // nothing was reallocated.
        EXPECT_FALSE(target.Allocate(16, 16, c.format));  // already held: untouched
        EXPECT_EQ(target.framebuffer, framebuffer);
        EXPECT_EQ(target.width, 8u);

        GLint value = 0;
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
        EXPECT_EQ(value, GL_LINEAR);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
        EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_RED_TYPE, &value);
        EXPECT_EQ(static_cast<GLenum>(value), c.type);
        glBindTexture(GL_TEXTURE_2D, 0);

        // After Release both GL objects must be gone and width back to 0, and the same object must
        // allocate again at a new size.
        target.Release();
        EXPECT_FALSE(glIsFramebuffer(framebuffer));
        EXPECT_FALSE(glIsTexture(texture));
        EXPECT_EQ(target.width, 0u);
        ASSERT_TRUE(target.Allocate(16, 16, c.format));
        target.Release();
    }
    // Any GL error raised anywhere in the three iterations leaves a non-empty string here.
    EXPECT_EQ(test::drainGLErrors(), "");
}

// The host framebuffer and a 2 x 2 viewport are set before allocating a second target, so the
// checks show that Allocate keeps the draw binding and clearTarget keeps the viewport.
TEST(RenderTarget, AllocateRestoresFramebufferBindingsAndClearLeavesTransparentBlack) {
    ASSERT_TRUE(test::ensureGLContext());
    RenderTarget host;
    ASSERT_TRUE(host.Allocate(4, 4, GL_RGBA8));
    glBindFramebuffer(GL_FRAMEBUFFER, host.framebuffer);
    glViewport(1, 1, 2, 2);
    RenderTarget target;
    ASSERT_TRUE(target.Allocate(3, 2, GL_RGBA16F));
    GLint draw = 0, viewport[4];
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    EXPECT_EQ(static_cast<GLuint>(draw), host.framebuffer);
    // With a white clear colour, a clearTarget that used the caller's clear colour would read back
    // 1s instead of the expected 0s.
    glClearColor(1, 1, 1, 1);
    clearTarget(target);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 2);
    auto pixels = test::readTextureFloat(target.texture, 3, 2);
    for (float v : pixels) EXPECT_EQ(v, 0.0f);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    target.Release();
    host.Release();
}

TEST(RenderTarget, PairReallocationFailureLeavesNothingHeld) {
    ASSERT_TRUE(test::ensureGLContext());
    PingPongPair pair;
    int calls = 0;
    // The predicate returns true only on its second call, so the first target allocates and the
    // second fails; reallocate must then leave neither target allocated.
    orvo::testing::setAllocationFailure([&](unsigned, unsigned, GLenum) { return ++calls == 2; });
    EXPECT_FALSE(pair.reallocate(8, 8, GL_RGBA8));
    EXPECT_FALSE(pair.targets[0].allocated());
    EXPECT_FALSE(pair.targets[1].allocated());
    orvo::testing::setAllocationFailure({});
    EXPECT_TRUE(pair.reallocate(8, 8, GL_RGBA8));
    // After a successful reallocate the index starts at 0, so a single flip makes latest() the
    // second target.
    EXPECT_EQ(pair.index, 0);
    pair.flip();
    EXPECT_EQ(&pair.latest(), &pair.targets[1]);
    pair.release();
}

// Two slots that acquire the same size in the same context share one record and one GL target, and
// the pool grows by one record.
TEST(SharedTargetPool, InstancesShareBySizeAndContextWithReferenceCounts) {
    ASSERT_TRUE(test::ensureGLContext());
    const size_t before = sharedTargetPoolSize();
    SharedTargetSlot a, b, c;
    ASSERT_TRUE(a.Acquire(40, 20));
    ASSERT_TRUE(b.Acquire(40, 20));
    EXPECT_EQ(a.target(), b.target());
    EXPECT_EQ(a.record()->referenceCount, 2);
    EXPECT_EQ(sharedTargetPoolSize(), before + 1);
    // Acquiring the size a slot already holds must not add a second reference.
    ASSERT_TRUE(a.Acquire(40, 20));  // same size again: keeps its reference
    EXPECT_EQ(b.record()->referenceCount, 2);

    ASSERT_TRUE(c.Acquire(20, 10));  // another size: another record
    EXPECT_NE(c.target(), a.target());
    EXPECT_EQ(sharedTargetPoolSize(), before + 2);

    const GLuint texture = b.target()->texture;
    a.Release();
    EXPECT_EQ(b.record()->referenceCount, 1);
    EXPECT_TRUE(glIsTexture(texture));  // still held by b
    b.Release();
    // Once the last slot releases, the shared texture is deleted and the record leaves the pool.
    EXPECT_FALSE(glIsTexture(texture));  // the last user took it away
    c.Release();
    EXPECT_EQ(sharedTargetPoolSize(), before);

    // A second context never shares the first one's target.
    ASSERT_TRUE(a.Acquire(40, 20));
    // d.Acquire runs after other.create() and gets its own record even at a's size; after destroy,
    // ensureGLContext returns to the test context before a is released.
    host::HeadlessContext other;
    ASSERT_TRUE(other.create());
    SharedTargetSlot d;
    ASSERT_TRUE(d.Acquire(40, 20));
    EXPECT_NE(d.record(), a.record());
    EXPECT_EQ(d.record()->referenceCount, 1);
    d.Release();
    other.destroy();
    ASSERT_TRUE(test::ensureGLContext());
    a.Release();
    EXPECT_EQ(sharedTargetPoolSize(), before);
}

TEST(SharedTargetPool, FailedAllocationLeavesSlotEmpty) {
    ASSERT_TRUE(test::ensureGLContext());
    const size_t before = sharedTargetPoolSize();
    // The predicate fails every allocation, so the slot must stay empty and no record may be added
    // to the pool.
    orvo::testing::setAllocationFailure([](unsigned, unsigned, GLenum) { return true; });
    SharedTargetSlot slot;
    EXPECT_FALSE(slot.Acquire(32, 32));
    EXPECT_FALSE(slot.held());
    EXPECT_EQ(sharedTargetPoolSize(), before);
    orvo::testing::setAllocationFailure({});
}
