// Faults injected through the test hooks for the lifetime of a scope: a failing ASSERT leaves
// the scope and so takes the fault away, where an inline reset would stay unreached.
#pragma once

#include "gl/program_cache.h"
#include "gl/render_target.h"

#include <functional>
#include <string>
#include <utility>

namespace orvo::test {

class ScopedAllocationFailure {
public:
    explicit ScopedAllocationFailure(std::function<bool(unsigned width, unsigned height, GLenum format)> predicate) {
        orvo::testing::setAllocationFailure(std::move(predicate));
    }
    ~ScopedAllocationFailure() { orvo::testing::setAllocationFailure({}); }
    ScopedAllocationFailure(const ScopedAllocationFailure&) = delete;
    ScopedAllocationFailure& operator=(const ScopedAllocationFailure&) = delete;
};

class ScopedCompileFailure {
public:
    explicit ScopedCompileFailure(std::string marker) {
        ProgramCache::instance().failCompilesContaining(std::move(marker));
    }
    ~ScopedCompileFailure() { ProgramCache::instance().failCompilesContaining(""); }
    ScopedCompileFailure(const ScopedCompileFailure&) = delete;
    ScopedCompileFailure& operator=(const ScopedCompileFailure&) = delete;
};

}  // namespace orvo::test
