// Per-stage times of the eight sections at several output sizes, interleaved size by size within
// each repeat so that the ratios between sizes are taken side by side.
#include "case_support.h"
#include "copy_floor.h"
#include "report.h"
#include "timed_frame.h"

#include <cstdio>

namespace orvo::bench {

namespace {

// One size's timings: the first frame alone, then one entry per timed repeat for the whole frame
// and for each of the kStageCount stages.
struct StageSamples {
    double firstMs = 0.0;
    std::vector<double> frameMs;
    std::vector<double> stageMs[kStageCount];
};

// Key of one figure: look default at 1920x1080 with "frame" gives
// "stages.default.1920x1080.frame".
std::string keyName(const Look& look, const Size& size, const char* what) {
    return std::string("stages.") + look.name + "." + sizeText(size) + "." + what;
}

// Prints two tables for one look: medians with their spread per size and stage, then growth
// against the first size. sizes and samples run in parallel and must not be empty; the frame count
// in the heading is taken from the first size.
void reportLook(const Look& look, const std::vector<Size>& sizes, const std::vector<StageSamples>& samples) {
    std::printf("\nLook **%s**: milliseconds, median (min–max) over %d frames.\n", look.name,
                static_cast<int>(samples.front().frameMs.size()));
    std::vector<std::string> header = {"size", "first frame", "frame"};
    for (const char* name : kStageNames) header.push_back(name);
    tableHeader(header);
    for (size_t i = 0; i < sizes.size(); ++i) {
        const StageSamples& s = samples[i];
        std::vector<std::string> row = {sizeText(sizes[i]), formatNumber(s.firstMs, 0), formatMs(summarise(s.frameMs))};
        for (int k = 0; k < kStageCount; ++k) {
            const Spread spread = summarise(s.stageMs[k]);
            row.push_back(formatMs(spread));
            key(keyName(look, sizes[i], kStageNames[k]), spread.median);
        }
        key(keyName(look, sizes[i], "frame"), summarise(s.frameMs).median);
        key(keyName(look, sizes[i], "first"), s.firstMs);
        tableRow(row);
    }

    // Growth against the smallest size, repeat by repeat; the marker lets the document place it.
    const int fields = 1, main = 5;
    std::printf("\n<!-- growth -->\nLook **%s**: growth against %s, ratios taken repeat by repeat.\n", look.name,
                sizeText(sizes.front()).c_str());
    tableHeader({"size", "pixels ×", "\"fields\" ×", "\"main\" ×", "frame ×"});
    const double basePixels = double(sizes.front().width) * sizes.front().height;
    for (size_t i = 0; i < sizes.size(); ++i) {
        // For example, 1920x1080 against the default 640x360 is 9.00 pixels ×; the stage ratios
        // show how closely the cost follows that.
        const double pixels = double(sizes[i].width) * sizes[i].height / basePixels;
        // stageMs[1] and stageMs[5] are the stages under the "fields" and "main" headings; each
        // ratio pairs a size's repeat with the first size's repeat.
        const Spread f = summarise(ratios(samples[i].stageMs[fields], samples[0].stageMs[fields]));
        const Spread m = summarise(ratios(samples[i].stageMs[main], samples[0].stageMs[main]));
        const Spread w = summarise(ratios(samples[i].frameMs, samples[0].frameMs));
        tableRow({sizeText(sizes[i]), formatNumber(pixels, 2), formatRatio(f), formatRatio(m), formatRatio(w)});
        key(keyName(look, sizes[i], "fields_ratio"), f.median);
        key(keyName(look, sizes[i], "main_ratio"), m.median);
    }
}

}  // namespace

// For each selected look, creates one rig per size, times the first frame and warms up. It then
// times the repeats size by size in turn and reports. Returns 1 on any failure, after printing it.
int runStagesCase(const Options& options) {
    host::HeadlessContext context;
    BenchPlugin plugin;
    if (!openContext(context) || !openPlugin(plugin, options.plugin)) return 1;
    if (!stageTimesReadable("stages")) return 1;

    const std::vector<Size> sizes = sizesOr(options, {{640, 360}, {1280, 720}, {1920, 1080}});
    // One distinct input frame for every frame run, so no timed frame repeats an earlier picture.
    const int frames = 1 + options.warmup + options.repeats;
    for (const Look* look : selectedLooks(options)) {
        std::vector<OutputRig> rigs(sizes.size());
        std::vector<StageSamples> samples(sizes.size());
        for (size_t i = 0; i < sizes.size(); ++i) {
            if (!rigs[i].create(plugin, sizes[i], *look, frames)) return 1;
            // The first frame allocates the targets and draws every program for the first time.
            const FrameTiming first = runTimedFrame(rigs[i].instance, rigs[i].input, rigs[i].output, 0);
            if (!first.ok) return fail("the first frame failed at " + sizeText(sizes[i]));
            samples[i].firstMs = first.ms;
            // The warm-up frames follow the separately timed first frame, with indices 1 through
            // warmup.
            for (int w = 1; w <= options.warmup; ++w) runTimedFrame(rigs[i].instance, rigs[i].input, rigs[i].output, w);
        }
        for (int r = 0; r < options.repeats; ++r) {
            for (size_t i = 0; i < sizes.size(); ++i) {
                // Index 1 + warmup + r continues after the warm-up and stays below frames, so
                // every size gets the same picture in the same repeat.
                const FrameTiming t =
                    runTimedFrame(rigs[i].instance, rigs[i].input, rigs[i].output, 1 + options.warmup + r);
                if (!t.ok) return fail("a frame failed at " + sizeText(sizes[i]));
                samples[i].frameMs.push_back(t.ms);
                for (int k = 0; k < kStageCount; ++k) samples[i].stageMs[k].push_back(t.stageMs[k]);
            }
        }
        // All rigs of this look are released before the next look creates its own.
        for (OutputRig& rig : rigs) rig.release();
        reportLook(*look, sizes, samples);
    }
    return 0;
}

}  // namespace orvo::bench
