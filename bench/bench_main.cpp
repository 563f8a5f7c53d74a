// orvo-bench CASE [options]: one benchmark case, its results as Markdown on standard output.
// bench/run-bench.sh runs every case and writes docs/performance.md.
#include "bench_options.h"
#include "plugin_entry.h"
#include "report.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

using namespace orvo::bench;

namespace {

// Printed on standard error before each exit with status 2: no case given, an unknown option, a
// missing or bad value, or an unknown case.
const char* const kUsage =
    "usage: orvo-bench CASE [--plugin MODULE] [--baseline MODULE] [--sizes WxH,WxH...]\n"
    "                  [--repeats N] [--warmup N] [--looks default|debris|both] [--keys FILE]\n"
    "cases: stages scale (orvo-bench-stages only), frames debris-cost fields main-pass instances cpu memory info\n"
    "       pictures (with --baseline; --repeats is the number of frames)\n";

// Parses a list such as "640x360,1280x720" into two sizes. A missing 'x', a width or height that
// is zero, negative or has no digits, text after a height other than a comma, or an empty list
// makes it return false. A trailing comma is accepted.
bool parseSizes(const char* text, std::vector<Size>* sizes) {
    sizes->clear();
    while (*text) {
        Size s;
        char* end = nullptr;
        s.width = static_cast<int>(std::strtol(text, &end, 10));
        if (*end != 'x') return false;
        s.height = static_cast<int>(std::strtol(end + 1, &end, 10));
        if (s.width <= 0 || s.height <= 0) return false;
        sizes->push_back(s);
        // The check below still reads end, which points at the separator, not at the advanced
        // text.
        text = *end == ',' ? end + 1 : end;
        if (*end && *end != ',') return false;
    }
    return !sizes->empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Reproducible frames: the plugin clock follows the time the benchmark gives each frame.
    setenv("FX_DEMO_CLOCK", "1", 1);

    Options options;
    options.plugin = defaultModulePath();
    // Every option takes a value, so options are read in pairs starting after the case name in
    // argv[1]; ++i at the bottom skips the value.
    for (int i = 2; i < argc; ++i) {
        const char* a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        // An option that is the last argument has no value and is rejected as bad.
        bool ok = v != nullptr;
        if (ok && !std::strcmp(a, "--plugin")) options.plugin = v;
        else if (ok && !std::strcmp(a, "--baseline")) options.baseline = v;
        else if (ok && !std::strcmp(a, "--sizes")) ok = parseSizes(v, &options.sizes);
        else if (ok && !std::strcmp(a, "--repeats")) options.repeats = std::atoi(v);
        else if (ok && !std::strcmp(a, "--warmup")) options.warmup = std::atoi(v);
        else if (ok && !std::strcmp(a, "--looks")) options.looks = v;
        else if (ok && !std::strcmp(a, "--keys")) options.keysFile = v;
        else ok = false;
        // This is checked after every option. atoi gives 0 for text that is not a number, so
        // "--repeats abc" fails here as a repeat count below 1.
        if (!ok || options.repeats < 1 || options.warmup < 0) {
            std::fprintf(stderr, "orvo-bench: bad option %s\n%s", a, kUsage);
            return 2;
        }
        ++i;
    }
    // Handed on before the case is chosen, so whichever case runs gets the same keys file.
    setKeysFile(options.keysFile);

    // The names here have to match the case list in kUsage. The case's return value becomes the
    // exit status.
    const std::map<std::string, std::function<int(const Options&)>> cases = {
        {"stages", runStagesCase}, {"scale", runScaleCase},   {"frames", runFramesCase}, {"debris-cost", runDebrisCostCase},
        {"fields", runFieldsCase},
        {"main-pass", runMainPassCase},
        {"instances", runInstancesCase}, {"cpu", runCpuCase}, {"memory", runMemoryCase},
        {"info", runInfoCase}, {"pictures", runPicturesCase}};
    const auto it = cases.find(argv[1]);
    if (it == cases.end()) {
        std::fprintf(stderr, "orvo-bench: unknown case %s\n%s", argv[1], kUsage);
        return 2;
    }
    return it->second(options);
}
