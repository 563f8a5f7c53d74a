// The "fields" stage of two builds side by side (stage_pair.h).
#include "case_support.h"
#include "report.h"
#include "stage_pair.h"

#include <cstdio>
#include <string>

namespace orvo::bench {

namespace {

// Keeps the order of the samples, so index r here pairs with index r of the other build's list
// from the same repeat.
std::vector<double> framesOf(const std::vector<StageSample>& samples) {
    std::vector<double> ms;
    for (const StageSample& s : samples) ms.push_back(s.frameMs);
    return ms;
}

}  // namespace

int runFieldsCase(const Options& options) {
    const std::vector<Size> sizes = sizesOr(options, {{640, 360}, {1280, 720}, {1920, 1080}});
    for (const Look* look : selectedLooks(options)) {
        std::vector<StagePairSamples> samples;
        // A failure at any size ends the whole run with status 1, and looks not yet measured are
        // skipped.
        if (!measureStagePairs(options, *look, sizes, &samples)) return 1;

        std::printf("\nLook **%s**: \"fields\" stage and whole frame, milliseconds, median (min–max) over %d "
                    "frames; ratios repeat by repeat.\n",
                    look->name, options.repeats);
        tableHeader({"size", "fields before", "fields after", "fields after ÷ before", "frame before", "frame after",
                     "frame after ÷ before"});
        for (size_t i = 0; i < sizes.size(); ++i) {
            // Keeps only the "fields" stage time of each sample, giving one value per repeat for
            // the build measured by --plugin.
            const std::vector<double> afterMs = stagesOf(samples[i].after, {kFieldsStage});
            const std::vector<double> beforeMs = stagesOf(samples[i].before, {kFieldsStage});
            const std::vector<double> afterFrameMs = framesOf(samples[i].after);
            const std::vector<double> beforeFrameMs = framesOf(samples[i].before);
            // The ratio is taken repeat by repeat and then summarised, not as the ratio of two
            // medians. This keeps a slow moment that hits both builds in the same repeat from
            // skewing the result.
            const Spread fieldRatio = summarise(ratios(afterMs, beforeMs));
            const Spread frameRatio = summarise(ratios(afterFrameMs, beforeFrameMs));
            tableRow({sizeText(sizes[i]), formatMs(summarise(beforeMs)), formatMs(summarise(afterMs)),
                      formatRatio(fieldRatio), formatMs(summarise(beforeFrameMs)), formatMs(summarise(afterFrameMs)),
                      formatRatio(frameRatio)});
            // The keys take the form "fields.<look>.<size>.<suffix>", so each look and size gets
            // its own four figures.
            const std::string name = std::string("fields.") + look->name + "." + sizeText(sizes[i]);
            key(name + ".before", summarise(beforeMs).median);
            key(name + ".after", summarise(afterMs).median);
            key(name + ".ratio", fieldRatio.median);
            key(name + ".frame_ratio", frameRatio.median);
        }
    }
    return 0;
}

}  // namespace orvo::bench
