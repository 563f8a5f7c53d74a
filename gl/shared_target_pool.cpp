/*
 * Keeps a process-wide list of heap-allocated SharedTarget records, each one RGBA8 target with a
 * reference count, found by context and size. A slot's Acquire keeps its own record, joins a
 * matching one by raising its count, or allocates a new one at count 1. Release lowers the count
 * and, at the last reference, removes the record from the list, deletes its GL names and frees it.
 */
#include "gl/shared_target_pool.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <vector>

namespace orvo {

namespace {

// Created on first use and never freed: instances may outlive static destruction order.
std::vector<SharedTarget*>& pool() {
    static auto* records = new std::vector<SharedTarget*>;
    return *records;
}

bool matches(const SharedTarget& r, platform::ContextHandle context, int width, int height) {
    return r.context == context && r.width == width && r.height == height && r.internalFormat == GL_RGBA8 &&
           r.target.framebuffer != 0;
}

}  // namespace

SharedTargetSlot::~SharedTargetSlot() { assert(record_ == nullptr && "shared target slot destroyed while held"); }

bool SharedTargetSlot::Acquire(int width, int height) {
    const platform::ContextHandle context = platform::currentGLContext();
    if (record_ && matches(*record_, context, width, height)) return true;
    Release();
    // Release comes first, so a zero or negative size drops the old record and leaves the slot
    // empty.
    if (width <= 0 || height <= 0) return false;
    for (SharedTarget* r : pool()) {
        if (matches(*r, context, width, height)) {
            ++r->referenceCount;
            record_ = r;
            return true;
        }
    }
    auto record = std::make_unique<SharedTarget>();
    record->context = context;
    record->width = width;
    record->height = height;
    // On failure the unique_ptr frees the record, which never reached the pool, and the slot stays
    // empty.
    if (!record->target.Allocate(static_cast<unsigned>(width), static_cast<unsigned>(height), GL_RGBA8)) return false;
    record_ = record.release();
    pool().push_back(record_);
    return true;
}

void SharedTargetSlot::Release() {
    SharedTarget* r = record_;
    if (!r) return;
    record_ = nullptr;
    // A count of 1 or less before the decrement means this was the last reference: two slots share
    // a record at 2, the first release leaves 1, the second deletes it.
    const int before = r->referenceCount--;
    if (before <= 1) {
        auto& records = pool();
        records.erase(std::remove(records.begin(), records.end(), r), records.end());
        r->target.Release();
        delete r;
    }
}

size_t sharedTargetPoolSize() { return pool().size(); }

}  // namespace orvo
