// Whether the performance log is switched on, and where it goes: FX_PERF in the environment
// (any value) or an entry "perf_on" in one of the documents folders, the first in list order
// winning. Process-wide; the folders are probed at most once every 3 seconds.
#pragma once

#include <string>

namespace orvo::diagnostics {

struct PerfSwitch {
    bool on = false;
    // Folder of the marker found, or with FX_PERF alone the first documents folder (empty when
    // there is none, so the log lands in the current directory). Ends with a separator.
    std::string folder;
};

// The cached switch state at monotonic time `now` (seconds); scans again when the cache is due,
// or when its due time lies more than 10 seconds ahead (the clock went back).
const PerfSwitch& perfSwitchAt(double now);

#if defined(ORVO_TEST_HOOKS)
namespace testing {
// Forgets the cached state so the next call scans.
void resetPerfSwitch();
}  // namespace testing
#endif

}  // namespace orvo::diagnostics
