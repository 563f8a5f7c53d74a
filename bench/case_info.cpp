// The renderer the figures come from.
#include "case_support.h"

#include <cstdio>

namespace orvo::bench {

int runInfoCase(const Options&) {
    host::HeadlessContext context;
    if (!openContext(context)) return 1;
    std::printf("%s\n", rendererString().c_str());
    return 0;
}

}  // namespace orvo::bench
