// Process-wide pool of GL_RGBA8 intermediate targets, so instances drawing at the same size on
// the same GL context share one texture. Records are reference counted; the pool takes no lock,
// so all instances must be driven from one thread at a time.
#pragma once

#include "gl/render_target.h"
#include "platform/platform.h"

#include <cstddef>

namespace orvo {

struct SharedTarget {
    platform::ContextHandle context = nullptr;
    int width = 0;
    int height = 0;
    GLenum internalFormat = GL_RGBA8;
    int referenceCount = 1;
    RenderTarget target;
};

// An instance's reference to at most one pool record.
class SharedTargetSlot {
public:
    SharedTargetSlot() = default;
    ~SharedTargetSlot();
    SharedTargetSlot(const SharedTargetSlot&) = delete;
    SharedTargetSlot& operator=(const SharedTargetSlot&) = delete;

    // Keeps the current record when it still matches (context, size, format, framebuffer);
    // otherwise releases it and takes a matching record from the pool or makes a new one.
    bool Acquire(int width, int height);
    void Release();

    bool held() const { return record_ != nullptr; }
    RenderTarget* target() const { return record_ ? &record_->target : nullptr; }
    const SharedTarget* record() const { return record_; }

private:
    SharedTarget* record_ = nullptr;
};

// Records in the pool, for tests and benchmarks.
size_t sharedTargetPoolSize();

}  // namespace orvo
