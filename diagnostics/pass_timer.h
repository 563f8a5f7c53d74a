// GPU time of the eight sections of a frame, averaged over 30 frames and written as one line to
// the standard error stream. One record per process, switched on by FX_PASS_TIMES being present
// when the module is loaded; off, mark() and report() return at once.
#pragma once

#include "platform/platform.h"

#include <cstdio>
#include <vector>

namespace orvo::diagnostics {

// The timed sections in frame order; the index is the section's place in the report line.
enum PassSection : int {
    kPassStab = 0,
    kPassFields,
    kPassHist,
    kPassPre,
    kPassState,
    kPassMain,
    kPassBlit,
    kPassDebris,
    kPassSectionCount
};
// The section names as the report line prints them: "stab", "fields", ...
extern const char* const kPassSectionNames[kPassSectionCount];

// Frames between two report lines, counted over all instances of the process together.
constexpr int kPassReportFrames = 30;

class PassTimer {
public:
    // The process's one record, set up by a static initialiser when the module is loaded.
    static PassTimer& process();

    PassTimer(const PassTimer&) = delete;
    PassTimer& operator=(const PassTimer&) = delete;

    bool enabled() const { return enabled_; }

    // Start of section `section` (ends the section that is running, if any). Needs the frame's
    // GL context current.
    void mark(int section);
    // End of a completed frame: waits for the frame's results and writes the line every 30 frames.
    void report();

private:
    PassTimer();

    // Query objects and the state of the frame in flight, per GL context: a query belongs to the
    // context it was created in. Created on first use, never deleted.
    struct ContextQueries {
        platform::ContextHandle context = nullptr;
        unsigned names[kPassSectionCount] = {};
        bool used[kPassSectionCount] = {};
        int openSection = -1;
    };
    ContextQueries& queriesOfCurrentContext();
    void endOpenSection(ContextQueries& queries);
    void restart(bool enabled);

    bool enabled_ = false;
    std::vector<ContextQueries> contexts_;
    double accumulatedMs_[kPassSectionCount] = {};  // summed over the current 30-frame window
    int frameCount_ = 0;                              // frames reported so far
    std::FILE* out_ = nullptr;                        // standard error unless a test captures it

    static PassTimer processTimer_;
    friend struct PassTimerTestAccess;
};

#if defined(ORVO_TEST_HOOKS)
namespace testing {
// Switches the process timer on or off regardless of FX_PASS_TIMES and starts a new 30-frame
// count. Ends a section left running in the current GL context.
void resetPassTimer(bool enabled);
// Sends the report lines to `out` instead of the standard error stream; nullptr restores it.
void setPassTimerOutput(std::FILE* out);
}  // namespace testing
#endif

}  // namespace orvo::diagnostics
