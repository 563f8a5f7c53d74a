/*
 * Measures each frame for the performance log. beginFrame consults the shared switch on a
 * schedule, notes the CPU start, creates the timestamp ring lazily, harvests finished GPU results
 * and stamps the slot's begin. endFrame stamps the end, advances the slot, accumulates CPU time
 * and, once the window is due, appends a line and opens a new window. releaseGL must run before
 * destruction, while the context is current.
 */
#include "diagnostics/perf_log.h"

#include "diagnostics/documents_folders.h"
#include "diagnostics/perf_switch.h"
#include "platform/platform.h"

#include <GL/glew.h>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

namespace orvo::diagnostics {
namespace {

constexpr double kCheckInterval = 3.0;   // seconds between looks at the switch
constexpr double kWriteInterval = 5.0;   // seconds per averaging window and line
constexpr std::size_t kNameField = 16;   // characters of the plugin information's name field

// The wall clock is converted from nanoseconds to whole seconds and formatted in local time. The
// text stays empty if localtime fails.
std::string localDateTime() {
    const std::time_t seconds = static_cast<std::time_t>(platform::wallClockNanoseconds() / 1000000000);
    char text[32] = {};
    if (const std::tm* local = std::localtime(&seconds)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local);
    return text;
}

}  // namespace

PerfLog::~PerfLog() {
    // Query names must go at GL de-initialisation, while their context is current.
    assert(!queriesCreated_ && "PerfLog destroyed before releaseGL()");
}

void PerfLog::setPluginName(std::string pluginName) {
    // The name field is fixed-size and need not be terminated: stop at a NUL or 16 characters.
    pluginName_ = pluginName.substr(0, std::min(std::strlen(pluginName.c_str()), kNameField));
}

#if defined(ORVO_TEST_HOOKS)
namespace {
MonotonicClock g_clock;
}
namespace testing {
void setPerfLogClock(MonotonicClock clock) { g_clock = std::move(clock); }
}  // namespace testing
#endif

// In test builds, a clock set by the tests replaces the platform clock.
double PerfLog::now() const {
#if defined(ORVO_TEST_HOOKS)
    if (g_clock) return g_clock();
#endif
    return platform::monotonicSeconds();
}

// The switch is consulted only once nextCheck_ has passed; between checks the last on_ holds.
// nextCheck_ starts at 0, so the first frame always checks.
void PerfLog::beginFrame() {
    const double t = now();
    if (t >= nextCheck_) {
        checkSwitch(t);
        if (!on_) return;
    } else if (!on_) {
        return;
    }
    frameStart_ = t;

    // Queries are created on the first measured frame, and again after releaseGL has cleared
    // queriesCreated_.
    if (!queriesCreated_) {
        glGenQueries(kSlots, beginQueries_);
        glGenQueries(kSlots, endQueries_);
        std::fill(std::begin(pending_), std::end(pending_), false);
        slot_ = 0;
        queriesCreated_ = true;
    }
    // Harvesting first frees the slots whose results have arrived before this frame claims one.
    collectGpuTimes();
    // A slot still pending means the GPU is four frames behind: this frame goes unmeasured.
    if (!pending_[slot_]) glQueryCounter(beginQueries_[slot_], GL_TIMESTAMP);
}

void PerfLog::endFrame(int width, int height, double scale) {
    if (!on_) return;
    const double t = now();
    // The end stamp is issued only when this frame issued a begin, i.e. the slot was free. The
    // slot advances only then, so a skipped frame leaves the ring unchanged.
    if (queriesCreated_ && !pending_[slot_]) {
        glQueryCounter(endQueries_[slot_], GL_TIMESTAMP);
        pending_[slot_] = true;
        slot_ = (slot_ + 1) % kSlots;
    }

    // CPU time runs from beginFrame to endFrame: a start at 10.000 s and an end at 10.004 s give 4
    // ms.
    const double cpuMs = (t - frameStart_) * 1000.0;
    ++frameCount_;
    cpuSum_ += cpuMs;
    cpuMax_ = std::max(cpuMax_, cpuMs);
    if (t < nextWrite_) return;

    writeLine(t, width, height, scale);
    startWindow(t);
}

// The ids and pending flags are reset even when nothing was created, so the next beginFrame starts
// from a fresh ring.
void PerfLog::releaseGL() {
    if (queriesCreated_) {
        glDeleteQueries(kSlots, beginQueries_);
        glDeleteQueries(kSlots, endQueries_);
    }
    std::fill(std::begin(beginQueries_), std::end(beginQueries_), 0u);
    std::fill(std::begin(endQueries_), std::end(endQueries_), 0u);
    std::fill(std::begin(pending_), std::end(pending_), false);
    queriesCreated_ = false;
}

// logFolder_ follows every check, even when the switch is off.
void PerfLog::checkSwitch(double t) {
    nextCheck_ = t + kCheckInterval;
    const PerfSwitch& perfSwitch = perfSwitchAt(t);
    logFolder_ = perfSwitch.folder;
    if (!perfSwitch.on) {
        on_ = false;
        return;
    }
    // A new window starts only on the off-to-on change, so figures from before the switch went off
    // are not mixed in.
    if (!on_) startWindow(t);
    on_ = true;
}

void PerfLog::startWindow(double t) {
    nextWrite_ = t + kWriteInterval;
    windowStart_ = t;
    cpuSum_ = cpuMax_ = gpuSum_ = gpuMax_ = 0.0;
    frameCount_ = gpuCount_ = 0;
}

// Reads only results reported as available, so the GPU is never waited on. A span that is not
// positive is dropped, but its slot is still freed.
void PerfLog::collectGpuTimes() {
    for (int s = 0; s < kSlots; ++s) {
        if (!pending_[s]) continue;
        GLint available = 0;
        glGetQueryObjectiv(endQueries_[s], GL_QUERY_RESULT_AVAILABLE, &available);
        if (!available) continue;
        GLuint64 begin = 0, end = 0;  // nanoseconds
        glGetQueryObjectui64v(beginQueries_[s], GL_QUERY_RESULT, &begin);
        glGetQueryObjectui64v(endQueries_[s], GL_QUERY_RESULT, &end);
        pending_[s] = false;
        if (begin >= end) continue;
        const double ms = static_cast<double>(end - begin) / 1e6;
        gpuSum_ += ms;
        gpuMax_ = std::max(gpuMax_, ms);
        ++gpuCount_;
    }
}

void PerfLog::writeLine(double t, int width, int height, double scale) const {
    // The 1 ms floor prevents division by zero. For example, 300 frames over 5.0 s give 60.0 fps,
    // a scale of 0.5 prints 50%, and gpu prints -1 when no GPU result arrived in the window.
    const double elapsed = std::max(t - windowStart_, 0.001);
    // Lost silently when the file cannot be opened: the folder is never created.
    std::FILE* file = platform::openAppend(toUtf16Path(logFolder_ + "perf.log"));
    if (!file) return;
    std::fprintf(file,
                 "%s  %-16s  %5dx%-5d scale %3.0f%%  %5.1f fps  gpu %6.2f ms (max %6.2f)  cpu %5.2f ms (max %5.2f)\n",
                 localDateTime().c_str(), pluginName_.c_str(), width, height, scale * 100.0, frameCount_ / elapsed,
                 gpuCount_ > 0 ? gpuSum_ / gpuCount_ : -1.0, gpuMax_, cpuSum_ / std::max(frameCount_, 1), cpuMax_);
    std::fclose(file);
}

}  // namespace orvo::diagnostics
