/*
 * Times each frame section on the GPU with one GL_TIME_ELAPSED query per section, kept per GL
 * context. mark() closes the running query and opens the section's own, and report() closes the
 * last one, reads every used query, adds it to per-section totals and prints averages every
 * kPassReportFrames frames. Query sets are looked up by the current context, so the marks and the
 * report of a frame must run with the same context current. The totals and the frame count are
 * shared by all contexts.
 */
#include "diagnostics/pass_timer.h"

#include <GL/glew.h>

namespace orvo::diagnostics {

// Must follow the PassSection enum order, because the enum value is the index here.
const char* const kPassSectionNames[kPassSectionCount] = {"stab", "fields", "hist",  "pre",
                                                          "state", "main", "blit", "debris"};

// Dynamic initialisation at load: FX_PASS_TIMES is read once, whatever its value; setting it
// later has no effect until the module is loaded again.
PassTimer PassTimer::processTimer_;

// The timer is on when platform::getEnv reports FX_PASS_TIMES. Lines go to stderr unless a test
// redirects them.
PassTimer::PassTimer() : enabled_(platform::getEnv("FX_PASS_TIMES")), out_(stderr) {}

PassTimer& PassTimer::process() { return processTimer_; }

// The search is linear over the contexts seen so far. A new context gets its kPassSectionCount
// query names generated while it is current, because a query can only be used in the context that
// created it.
PassTimer::ContextQueries& PassTimer::queriesOfCurrentContext() {
    const platform::ContextHandle context = platform::currentGLContext();
    for (ContextQueries& queries : contexts_) {
        if (queries.context == context) return queries;
    }
    ContextQueries& created = contexts_.emplace_back();
    created.context = context;
    glGenQueries(kPassSectionCount, created.names);
    return created;
}

// GL allows only one active GL_TIME_ELAPSED query at a time, so a running section must end before
// another begins. openSection is -1 when none is running.
void PassTimer::endOpenSection(ContextQueries& queries) {
    if (queries.openSection < 0) return;
    glEndQuery(GL_TIME_ELAPSED);
    queries.openSection = -1;
}

void PassTimer::mark(int section) {
    // Section indices outside 0..kPassSectionCount-1 are ignored.
    if (!enabled_ || section < 0 || section >= kPassSectionCount) return;
    ContextQueries& queries = queriesOfCurrentContext();
    endOpenSection(queries);
    glBeginQuery(GL_TIME_ELAPSED, queries.names[section]);
    // Records that the section's query holds a result for this frame, so report() reads only
    // queries that were begun.
    queries.used[section] = true;
    queries.openSection = section;
}

void PassTimer::report() {
    if (!enabled_) return;
    ContextQueries& queries = queriesOfCurrentContext();
    endOpenSection(queries);
    for (int k = 0; k < kPassSectionCount; ++k) {
        // Sections that were not marked this frame have no result to read and are skipped.
        if (!queries.used[k]) continue;
        GLuint64 nanoseconds = 0;
        glGetQueryObjectui64v(queries.names[k], GL_QUERY_RESULT, &nanoseconds);  // waits for the GPU
        // Converts nanoseconds to milliseconds: 2,500,000 ns adds 2.5 ms.
        accumulatedMs_[k] += static_cast<double>(nanoseconds) / 1e6;
        queries.used[k] = false;
    }
    // The counter is pre-incremented, so the 30th, 60th, ... report prints and the frames between
    // only accumulate.
    if (++frameCount_ % kPassReportFrames != 0) return;

    // A section that did not run still counts its frames: the figures are per-frame averages.
    double ms[kPassSectionCount];
    for (int k = 0; k < kPassSectionCount; ++k) {
        // The total is divided by the full window, whether or not the section ran every frame: 45
        // ms summed over 30 frames prints 1.500.
        ms[k] = accumulatedMs_[k] / kPassReportFrames;
        accumulatedMs_[k] = 0.0;
    }
    std::fprintf(out_, "passes ms: stab %.3f fields %.3f hist %.3f pre %.3f state %.3f main %.3f blit %.3f debris %.3f\n",
                 ms[kPassStab], ms[kPassFields], ms[kPassHist], ms[kPassPre], ms[kPassState], ms[kPassMain],
                 ms[kPassBlit], ms[kPassDebris]);
    // Flushes so each line appears as soon as it is written.
    std::fflush(out_);
}

// Only the current context's running section is ended and its used flags cleared. The totals and
// the frame count are cleared for all contexts.
void PassTimer::restart(bool enabled) {
    const platform::ContextHandle context = platform::currentGLContext();
    for (ContextQueries& queries : contexts_) {
        if (queries.context != context) continue;
        endOpenSection(queries);
        for (bool& used : queries.used) used = false;
    }
    for (double& ms : accumulatedMs_) ms = 0.0;
    frameCount_ = 0;
    enabled_ = enabled;
}

#if defined(ORVO_TEST_HOOKS)
struct PassTimerTestAccess {
    static void restart(bool enabled) { PassTimer::process().restart(enabled); }
    // Passing nullptr restores stderr.
    static void setOutput(std::FILE* out) { PassTimer::process().out_ = out ? out : stderr; }
};

namespace testing {
void resetPassTimer(bool enabled) { PassTimerTestAccess::restart(enabled); }
void setPassTimerOutput(std::FILE* out) { PassTimerTestAccess::setOutput(out); }
}  // namespace testing
#endif

}  // namespace orvo::diagnostics
