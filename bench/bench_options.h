// Command line of the benchmark programs and the cases they run.
#pragma once

#include <string>
#include <vector>

namespace orvo::bench {

struct Size {
    int width = 0;
    int height = 0;
};

struct Options {
    std::string plugin;            // module path; "" for the plugin linked into the program
    std::string baseline;          // a second module measured side by side ("before"), or ""
    std::vector<Size> sizes;       // output sizes; each case has its own default
    int repeats = 7;               // measured frames per row
    int warmup = 2;                // frames after the first, before measuring
    std::string looks = "both";    // "default", "debris" or "both"
    std::string keysFile;
};

std::string sizeText(const Size& s);

// Per-stage times at each size for each look, with the first frame apart (orvo-bench-stages).
int runStagesCase(const Options& options);
// "Auto" render scale above 3840x2160: one frame per size, by stage (orvo-bench-stages).
int runScaleCase(const Options& options);
// Whole frames against a plain copy of the input, per size and look; with a baseline module,
// the baseline's frames too, interleaved.
int runFramesCase(const Options& options);
// First and later instances on one context: instantiation and first frame.
int runInstancesCase(const Options& options);
// A "Viscous" debris frame against the default frame per size, in the same repeats; with a
// baseline, the baseline's pair too.
int runDebrisCostCase(const Options& options);
// The "fields" stage of --plugin against --baseline, interleaved frame by frame; both modules
// built by bench/stage-module.
int runFieldsCase(const Options& options);
// The "main" stage (and "fields" beside it) of --plugin against --baseline, the same way.
int runMainPassCase(const Options& options);
// A fixed number of frames marked for callgrind (collection on only inside the frame calls),
// one dump per look.
int runCpuCase(const Options& options);
// Every look frame by frame through --plugin and --baseline: fails unless the pictures are equal.
int runPicturesCase(const Options& options);
// The renderer string of the context.
int runInfoCase(const Options& options);
// Texture memory the instance holds at 1920x1080 and the process's resident memory.
int runMemoryCase(const Options& options);

}  // namespace orvo::bench
