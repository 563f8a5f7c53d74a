// Two builds draw the same pictures: every look of the table below, at each size, frame by frame
// from the same demo input frames and clock, through plugMain of --plugin and of --baseline. The
// case prints the largest difference of any channel per look and fails on any difference at
// all: a change meant to leave the picture alone (a reorganisation, a faster pass) proves it
// here. Settings that name a parameter the module lacks leave that look out, so a packed effect
// is compared on the framework's looks.
#include "case_support.h"
#include "report.h"
#include "timed_frame.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace orvo::bench {

namespace {

// Every feature of the frame at least once: the motion reveal, every debris material, the render
// scales (with the blit, and with debris drawing at a reduced size), the mask sources and scopes,
// the smoothing, inertia and collision extremes, and the look's own switches.
const std::vector<Look>& pictureLooks() {
    static const std::vector<Look> looks = [] {
        std::vector<Look> l = {
            {"default", {}},
            {"motion reveal", {{"Motion_Mode", "Motion"}}},
            {"motion reveal, sensitive, slow decay", {{"Motion_Mode", "Motion"}, {"Motion_Sens", "1"}, {"Motion_Decay", "0.99"}}},
            {"render scale 75%", {{"Render_Scale", "75%"}}},
            {"render scale 50%", {{"Render_Scale", "50%"}}},
            {"full frame", {{"Scope", "Full Frame"}}},
            {"luma key", {{"Mask_Source", "Luma Key"}, {"Luma_Key", "0.3"}}},
            {"no edge smoothing", {{"Edge_Smooth", "0"}}},
            {"no inertia", {{"Inertia", "0"}}},
            {"double inertia", {{"Inertia", "2"}}},
            {"rim and volume", {{"Rim_3D", "1"}, {"Volume_3D", "1"}}},
            {"debris at 50%, reveal", {{"Material", "Auto"}, {"Debris", "1"}, {"Render_Scale", "50%"}, {"Motion_Mode", "Motion"}}},
            {"debris without collision or ground", {{"Material", "Solid"}, {"Debris", "1"}, {"Collide", "0"}, {"Ground", "0"}}},
        };
        for (const char* material : {"Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light",
                                     "Sparks", "Sand Dust", "Digital"})
            l.push_back({material, {{"Material", material}, {"Debris", "1"}}});
        return l;
    }();
    return looks;
}

bool hasEveryParameter(const BenchPlugin& plugin, const Look& look) {
    for (const auto& setting : look.settings)
        if (!plugin.info().findParameter(setting.first)) return false;
    return true;
}

// Largest difference of one channel between two pictures of one size; 256 when the sizes differ.
int largestDifference(const host::Image& a, const host::Image& b) {
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) return 256;
    int largest = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) largest = std::max(largest, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    return largest;
}

}  // namespace

int runPicturesCase(const Options& options) {
    if (options.baseline.empty()) return fail("the pictures case compares two builds: give --baseline MODULE");
    host::HeadlessContext context;
    BenchPlugin plugin, baseline;
    if (!openContext(context) || !openPlugin(plugin, options.plugin) || !openPlugin(baseline, options.baseline)) return 1;

    // One instance of each build lives through the whole run, after a frame with debris at half
    // scale, so the cached programs are compiled once, not again for every look.
    OutputRig keepAfter, keepBefore;
    const Look keeper{"keeper", {{"Material", "Auto"}, {"Debris", "1"}, {"Render_Scale", "50%"}}};
    if (!keepAfter.create(plugin, {64, 36}, keeper, 1) || !keepBefore.create(baseline, {64, 36}, keeper, 1)) return 1;
    if (!runTimedFrame(keepAfter.instance, keepAfter.input, keepAfter.output, 0).ok ||
        !runTimedFrame(keepBefore.instance, keepAfter.input, keepBefore.output, 0).ok)
        return fail("the keepers' first frame failed");

    // Odd sizes as well as even ones: the field height, the tiles and the render scale round.
    const std::vector<Size> sizes = sizesOr(options, {{192, 108}, {131, 77}});
    // Long enough for pieces to be born, fly and die, and for the histories to fill.
    const int frames = std::max(options.repeats, 1);
    std::printf("\nLargest difference of any channel over %d frames, out of 255; every look at every size.\n", frames);
    tableHeader({"look", "size", "largest difference", "frame of the first difference"});
    int differing = 0, compared = 0;
    for (const Look& look : pictureLooks()) {
        if (!hasEveryParameter(plugin, look) || !hasEveryParameter(baseline, look)) {
            std::printf("| %s | | left out: a parameter is missing | |\n", look.name);
            continue;
        }
        for (const Size& size : sizes) {
            OutputRig after, before;
            if (!after.create(plugin, size, look, frames) || !before.create(baseline, size, look, 1)) return 1;
            int largest = 0, first = -1;
            for (int f = 0; f < frames; ++f) {
                // The same input frame and clock for both builds.
                const FrameTiming a = runTimedFrame(after.instance, after.input, after.output, f);
                const FrameTiming b = runTimedFrame(before.instance, after.input, before.output, f);
                if (!a.ok || !b.ok) return fail(std::string("a frame failed: ") + look.name + " at " + sizeText(size));
                const int d = largestDifference(after.output.read(), before.output.read());
                if (d > 0 && first < 0) first = f;
                largest = std::max(largest, d);
            }
            before.release();
            after.release();
            ++compared;
            if (largest > 0) ++differing;
            std::printf("| %s | %s | %d | %s |\n", look.name, sizeText(size).c_str(), largest,
                        first < 0 ? "" : std::to_string(first).c_str());
            std::fflush(stdout);
        }
    }
    keepBefore.release();
    keepAfter.release();
    std::printf("\n%d of %d look and size pairs differ.\n", differing, compared);
    return differing == 0 && compared > 0 ? 0 : 1;
}

}  // namespace orvo::bench
