// The "main" stage of two builds side by side (stage_pair.h), with the "fields" stage beside it:
// a pass that moves work out of the main pass into one drawn after the fields (the flow drift)
// shows there, and "main + fields" counts both.
#include "case_support.h"
#include "report.h"
#include "stage_pair.h"

#include <cstdio>
#include <string>

namespace orvo::bench {

int runMainPassCase(const Options& options) {
    const std::vector<Size> sizes = sizesOr(options, {{1920, 1080}});
    for (const Look* look : selectedLooks(options)) {
        std::vector<StagePairSamples> samples;
        if (!measureStagePairs(options, *look, sizes, &samples)) return 1;

        std::printf("\nLook **%s**: \"main\" and \"fields\" stages, milliseconds, median (min–max) over %d frames; "
                    "ratios repeat by repeat.\n",
                    look->name, options.repeats);
        tableHeader({"size", "main before", "main after", "main after ÷ before", "fields before", "fields after",
                     "main + fields after ÷ before"});
        for (size_t i = 0; i < sizes.size(); ++i) {
            const StagePairSamples& s = samples[i];
            const std::vector<double> mainAfter = stagesOf(s.after, {kMainStage});
            const std::vector<double> mainBefore = stagesOf(s.before, {kMainStage});
            const Spread mainRatio = summarise(ratios(mainAfter, mainBefore));
            const Spread bothRatio =
                summarise(ratios(stagesOf(s.after, {kMainStage, kFieldsStage}), stagesOf(s.before, {kMainStage, kFieldsStage})));
            tableRow({sizeText(sizes[i]), formatMs(summarise(mainBefore)), formatMs(summarise(mainAfter)),
                      formatRatio(mainRatio), formatMs(summarise(stagesOf(s.before, {kFieldsStage}))),
                      formatMs(summarise(stagesOf(s.after, {kFieldsStage}))), formatRatio(bothRatio)});
            const std::string name = std::string("main.") + look->name + "." + sizeText(sizes[i]);
            key(name + ".before", summarise(mainBefore).median);
            key(name + ".after", summarise(mainAfter).median);
            key(name + ".ratio", mainRatio.median);
            key(name + ".with_fields_ratio", bothRatio.median);
        }
    }
    return 0;
}

}  // namespace orvo::bench
