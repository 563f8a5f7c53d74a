// Per-instance performance log: GPU and CPU time of whole frames, frame rate, viewport and render
// scale, appended every 5 seconds as one line to "perf.log" in the folder the switch names
// (see perf_switch.h). The switch is looked at every 3 seconds, so the log can be turned on and
// off while the host runs. The GPU is never waited for: frame timestamps go through a ring of
// four slots and are read only once available.
#pragma once

#include <functional>
#include <string>

namespace orvo::diagnostics {

// A monotonic clock in seconds.
using MonotonicClock = std::function<double()>;

class PerfLog {
public:
    PerfLog() = default;
    ~PerfLog();
    PerfLog(const PerfLog&) = delete;
    PerfLog& operator=(const PerfLog&) = delete;

    // The plugin's 16-character name field; only its first 16 characters are used.
    void setPluginName(std::string pluginName);

    // Start of every frame, after the host viewport has been read. Needs the GL context current.
    void beginFrame();
    // End of every completed frame, after the pass report: host viewport size and render scale
    // (1 = full size).
    void endFrame(int width, int height, double scale);
    // GL de-initialisation: deletes the timestamp queries; the next frame creates them again.
    void releaseGL();

    bool on() const { return on_; }
    const std::string& logFolder() const { return logFolder_; }

private:
    static constexpr int kSlots = 4;  // frames that may be in flight on the GPU

    double now() const;
    void checkSwitch(double now);
    void startWindow(double now);
    void collectGpuTimes();
    void writeLine(double now, int width, int height, double scale) const;

    std::string pluginName_;

    bool on_ = false;
    bool queriesCreated_ = false;
    unsigned beginQueries_[kSlots] = {};
    unsigned endQueries_[kSlots] = {};
    bool pending_[kSlots] = {};  // begin and end issued, not yet read
    int slot_ = 0;               // slot of the current frame

    // Monotonic seconds.
    double nextCheck_ = 0.0;
    double nextWrite_ = 0.0;
    double windowStart_ = 0.0;
    double frameStart_ = 0.0;

    // Milliseconds over the current window.
    double cpuSum_ = 0.0, cpuMax_ = 0.0;
    double gpuSum_ = 0.0, gpuMax_ = 0.0;
    int frameCount_ = 0;
    int gpuCount_ = 0;

    std::string logFolder_;  // UTF-8, ends with a separator (or empty)
};

#if defined(ORVO_TEST_HOOKS)
namespace testing {
// Replaces the platform's monotonic clock for every log; an empty function restores it.
void setPerfLogClock(MonotonicClock clock);
}  // namespace testing
#endif

}  // namespace orvo::diagnostics
