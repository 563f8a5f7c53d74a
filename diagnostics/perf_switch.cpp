#include "diagnostics/perf_switch.h"

#include "diagnostics/documents_folders.h"
#include "platform/platform.h"

namespace orvo::diagnostics {
namespace {

constexpr double kScanInterval = 3.0;     // seconds
constexpr double kClockWentBack = 10.0;   // seconds: a due time further ahead than this is stale

// Shared by every instance without a lock: all entry points run on the host's GL thread.
struct PerfSwitchCache {
    double nextScan = 0.0;
    PerfSwitch found;
};

PerfSwitchCache& cache() {
    static PerfSwitchCache c;
    return c;
}

PerfSwitch scan() {
    PerfSwitch result;
    result.on = platform::getEnv("FX_PERF");
    const std::vector<std::string> folders = documentsFolders();
    for (const std::string& folder : folders) {
        if (platform::pathExists(toUtf16Path(folder + "perf_on"))) {
            result.on = true;
            result.folder = folder;
            return result;
        }
    }
    if (result.on && !folders.empty()) result.folder = folders.front();
    return result;
}

}  // namespace

const PerfSwitch& perfSwitchAt(double now) {
    PerfSwitchCache& c = cache();
    if (now >= c.nextScan || c.nextScan - now > kClockWentBack) {
        c.nextScan = now + kScanInterval;
        c.found = scan();
    }
    return c.found;
}

#if defined(ORVO_TEST_HOOKS)
namespace testing {
void resetPerfSwitch() { cache() = PerfSwitchCache{}; }
}  // namespace testing
#endif

}  // namespace orvo::diagnostics
