// orvo-isf-bench DIR [--size WxH]...: for every ISF file of the folder, the seconds from making its
// plugin to its first frame drawn and finished at each size (the program compiled cold: run with
// MESA_SHADER_CACHE_DISABLE=true), one line per file and size, then per size the median, the
// 90th percentile and the slowest. Files that are not ok are listed and left out of the figures.
#include "isf_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const double at = p * static_cast<double>(values.size() - 1);
    const size_t below = static_cast<size_t>(at);
    const size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder;
    std::vector<std::pair<int, int>> sizes;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        int w = 0, h = 0;
        if (arg == "--size" && i + 1 < argc && std::sscanf(argv[++i], "%dx%d", &w, &h) == 2 && w > 0 && h > 0)
            sizes.emplace_back(w, h);
        else if (folder.empty() && arg[0] != '-')
            folder = arg;
        else {
            std::fprintf(stderr, "usage: orvo-isf-bench DIR [--size WxH]...\n");
            return 2;
        }
    }
    if (folder.empty()) {
        std::fprintf(stderr, "usage: orvo-isf-bench DIR [--size WxH]...\n");
        return 2;
    }
    if (sizes.empty()) sizes.emplace_back(640, 360);
    setenv("FX_DEMO_CLOCK", "1", 0);
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == ".fs") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());

    orvo::fx::IsfChecker checker;
    std::string why;
    if (!checker.start(&why)) {
        std::fprintf(stderr, "orvo-isf-bench: %s\n", why.c_str());
        return 1;
    }
    // The driver's own first compile, not a file's.
    if (!files.empty()) checker.check(files.front(), {sizes.front().first, sizes.front().second, 1});

    std::vector<std::vector<double>> seconds(sizes.size());
    for (const std::string& file : files)
        for (size_t s = 0; s < sizes.size(); ++s) {
            const orvo::fx::IsfCheckResult r = checker.check(file, {sizes[s].first, sizes[s].second, 1});
            if (r.status != orvo::fx::IsfStatus::Ok) {
                if (s == 0) std::printf("skipped %s (%s)\n", file.c_str(), orvo::fx::statusWord(r.status));
                break;
            }
            seconds[s].push_back(r.firstFrameSeconds);
            std::printf("%.4f %dx%d %s\n", r.firstFrameSeconds, sizes[s].first, sizes[s].second, file.c_str());
            std::fflush(stdout);
        }
    for (size_t s = 0; s < sizes.size(); ++s)
        std::printf("summary %dx%d files %zu median %.4f p90 %.4f max %.4f\n", sizes[s].first, sizes[s].second,
                    seconds[s].size(), percentile(seconds[s], 0.5), percentile(seconds[s], 0.9),
                    seconds[s].empty() ? 0.0 : *std::max_element(seconds[s].begin(), seconds[s].end()));
    return 0;
}
