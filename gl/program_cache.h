// Process-wide cache of linked programs, keyed by GL context and source texts, so several
// instances on one context compile the large effect text once. One mutex guards it. A failed
// compile or link comes back as a record; the cache itself prints nothing.
#pragma once

#include "diagnostics/shader_failure.h"

#include <GL/glew.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace orvo {

struct ProgramSources {
    std::string vertex;
    std::string fragment;
    std::string geometry;                  // empty when the program has none
    std::vector<std::string> varyings;     // transform-feedback varyings, usually none
};

class ProgramCache {
public:
    static ProgramCache& instance();

    // A linked program for the sources on the current context, shared with earlier callers of
    // the same sources (reference counted). 0 when compiling or linking fails, with the failure
    // in *failure when given; describeFragmentLine, when given, places the failing fragment
    // lines in the assembled text.
    GLuint acquire(const ProgramSources& sources, const diagnostics::LineDescriber& describeFragmentLine = {},
                   diagnostics::ShaderFailure* failure = nullptr);
    // Drops one reference; the last one deletes the program. Needs the program's context current.
    void release(GLuint program);

    // Also hands every compile and link failure to listener (empty: none), on the thread that
    // asked for the program and outside the cache's lock, so the listener may use the cache. The
    // shipped effect sets none; a tools-only module passes the failures on to its host this way.
    void setFailureListener(std::function<void(const diagnostics::ShaderFailure&)> listener);

    // Live entries and compiles so far, for tests and benchmarks.
    size_t entryCount() const;
    size_t compileCount() const;

#if defined(ORVO_TEST_HOOKS)
    // Compilation of any program whose fragment text contains marker fails (empty: none).
    void failCompilesContaining(std::string marker);
    // The keys of the live entries on the current context: what was handed to the driver.
    std::vector<std::string> keysOnCurrentContext() const;
#endif

private:
    ProgramCache() = default;
};

// The cache key: vertex, 0x01, geometry, 0x01, fragment, 0x01, then each varying and 0x02.
std::string programCacheKey(const ProgramSources& sources);

}  // namespace orvo
