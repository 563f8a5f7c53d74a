// The parts of the platform layer that the C runtime already makes the same everywhere.
#include "platform/platform.h"

#include <cstdlib>

namespace orvo::platform {

bool getEnv(const char* name, std::string* value) {
    if (!name) return false;
    const char* v = std::getenv(name);
    if (!v) return false;
    if (value) *value = v;
    return true;
}

}  // namespace orvo::platform
