// What a new instance costs on a context that already has one: FF_INSTANTIATE_GL (the programs
// are compiled and linked there) and its first frame (a software renderer compiles a program's
// machine code at its first draw), for the first instance and for later ones. Then the debris
// programs, which compile lazily at the first frame with debris.
#include "case_support.h"
#include "report.h"
#include "timed_frame.h"

#include <GL/glew.h>

#include <cstdio>
#include <memory>

namespace orvo::bench {

// Keeps every instance alive until the end, so each later instance is created and drawn on a
// context that already holds the earlier ones. Only the first instance draws the steady frames
// and, after that, the debris frames.
int runInstancesCase(const Options& options) {
    host::HeadlessContext context;
    BenchPlugin plugin;
    if (!openContext(context) || !openPlugin(plugin, options.plugin)) return 1;
    const Size size = sizesOr(options, {{640, 360}}).front();
    // Four instances in all; the "later" figures are the median of the last three.
    const int later = 3;  // instances after the first
    // Frame 0 is each instance's first frame. The first instance then draws frame 1 untimed before
    // drawing its repeats.
    const int frames = 2 + options.repeats;

    struct Created {
        double instantiateMs = 0.0;
        double firstFrameMs = 0.0;
    };
    std::vector<std::unique_ptr<OutputRig>> rigs;
    std::vector<Created> created;
    std::vector<double> steadyMs;
    for (int n = 0; n <= later; ++n) {
        auto rig = std::make_unique<OutputRig>();
        // The rig is filled in by hand instead of through its create call, so that instantiation
        // alone falls between the two clock readings.
        rig->size = size;
        if (!rig->input.create(size.width, size.height, frames) || !rig->output.create(size.width, size.height))
            return fail("cannot create the input or the host framebuffer");
        Created c;
        std::string error;
        // Waits for earlier GL work, so it is not counted toward this instantiation. The second
        // glFinish makes sure the GL work the instantiation queued is counted.
        glFinish();
        const double start = nowMs();
        if (!plugin.instantiate(rig->instance, size.width, size.height, defaultLook().settings, &error)) return fail(error);
        glFinish();
        c.instantiateMs = nowMs() - start;
        const FrameTiming first = runTimedFrame(rig->instance, rig->input, rig->output, 0);
        if (!first.ok) return fail("a first frame failed");
        c.firstFrameMs = first.ms;
        created.push_back(c);
        // Steady frames come only from the first instance, after one extra frame past its first;
        // the later instances draw only their first frame.
        if (n == 0) {
            runTimedFrame(rig->instance, rig->input, rig->output, 1);
            for (int r = 0; r < options.repeats; ++r)
                steadyMs.push_back(runTimedFrame(rig->instance, rig->input, rig->output, 2 + r).ms);
        }
        rigs.push_back(std::move(rig));
    }

    // The lazy debris programs: the first instance switches to debris.
    OutputRig& firstRig = *rigs.front();
    // Switches the existing first instance to the debris settings instead of creating a new
    // instance. std::stof throws on text that is not a number.
    for (const auto& [name, value] : debrisLook().settings) {
        const host::ParameterInfo* p = plugin.info().findParameter(name);
        if (!p) return fail("no parameter " + name);
        const float v = p->isOption() ? p->optionValues[static_cast<size_t>(p->optionIndex(value))] : std::stof(value);
        firstRig.instance.setParameter(p->index, v);
    }
    // The first debris frame includes the lazily compiled debris programs; the repeats that follow
    // are the steady debris cost.
    const double firstDebrisMs = runTimedFrame(firstRig.instance, firstRig.input, firstRig.output, 2).ms;
    std::vector<double> debrisMs;
    for (int r = 0; r < options.repeats; ++r)
        debrisMs.push_back(runTimedFrame(firstRig.instance, firstRig.input, firstRig.output, 3 + r).ms);
    for (auto& rig : rigs) rig->release();

    std::vector<double> laterInstantiate, laterFirst;
    for (size_t n = 1; n < created.size(); ++n) {
        laterInstantiate.push_back(created[n].instantiateMs);
        laterFirst.push_back(created[n].firstFrameMs);
    }
    const Spread steady = summarise(steadyMs);
    const Spread laterI = summarise(laterInstantiate);
    const Spread laterF = summarise(laterFirst);
    // Below 1 means later instances instantiate faster. For example, 120 ms for the first and a 30
    // ms median for later ones gives 0.25.
    const double createRatio = laterI.median / created[0].instantiateMs;
    const double createAndDrawRatio =
        (laterI.median + laterF.median) / (created[0].instantiateMs + created[0].firstFrameMs);

    std::printf("\nLook **default** at %s, milliseconds; later instances: median (min–max) of %d.\n",
                sizeText(size).c_str(), later);
    tableHeader({"", "FF_INSTANTIATE_GL", "first frame", "first frame − steady frame"});
    tableRow({"first instance", formatNumber(created[0].instantiateMs, 0), formatNumber(created[0].firstFrameMs, 0),
              formatNumber(created[0].firstFrameMs - steady.median, 0)});
    tableRow({"later instances", formatMs(laterI), formatMs(laterF), formatNumber(laterF.median - steady.median, 0)});
    tableRow({"steady frame", "", formatMs(steady), ""});
    tableRow({"later ÷ first", formatRatio({createRatio, createRatio, createRatio, 1}),
              formatRatio({laterF.median / created[0].firstFrameMs, 0, 0, 1}), ""});
    std::printf("\nInstantiation plus first frame, later ÷ first: %s. Debris switched on in the first instance: "
                "first debris frame %s ms, steady debris frame %s ms (the three debris programs compile at the first).\n",
                formatNumber(createAndDrawRatio, 3).c_str(), formatNumber(firstDebrisMs, 0).c_str(),
                formatMs(summarise(debrisMs)).c_str());

    key("instances.first.instantiate", created[0].instantiateMs);
    key("instances.first.first_frame", created[0].firstFrameMs);
    // Startup cost past a steady frame: for example, 80 ms to instantiate, plus a 60 ms first
    // frame, minus a 10 ms steady median, gives 130.
    key("instances.first.compile", created[0].instantiateMs + created[0].firstFrameMs - steady.median);
    key("instances.later.instantiate", laterI.median);
    key("instances.later.first_frame", laterF.median);
    key("instances.steady", steady.median);
    key("instances.create_ratio", createRatio);
    key("instances.create_and_draw_ratio", createAndDrawRatio);
    key("instances.debris.first", firstDebrisMs);
    key("instances.debris.steady", summarise(debrisMs).median);
    return 0;
}

}  // namespace orvo::bench
