// The plugin's CPU work per frame, for callgrind: after warm-up frames, instrumentation collects
// only inside the FF_PROCESS_OPENGL calls of a fixed number of frames, and each look ends in a
// dump of its own. bench/callgrind-summary.awk splits the counts into the plugin's own code, the
// C and C++ runtime it calls, and the GL driver, and counts the calls it makes into each.
#include "case_support.h"
#include "timed_frame.h"

#include <GL/glew.h>

#include <cstdio>

#if defined(ORVO_HAVE_CALLGRIND)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

namespace orvo::bench {

int runCpuCase(const Options& options) {
    host::HeadlessContext context;
    BenchPlugin plugin;
    if (!openContext(context) || !openPlugin(plugin, options.plugin)) return 1;
    // A wide, short output keeps the field at its 16-texel minimum height: the calls per frame
    // are those of any size, and the rendering under valgrind stays short.
    const Size size = sizesOr(options, {{960, 32}}).front();
    for (const Look* look : selectedLooks(options)) {
        OutputRig rig;
        if (!rig.create(plugin, size, *look, 1 + options.warmup + options.repeats)) return 1;
        for (int w = 0; w <= options.warmup; ++w) runTimedFrame(rig.instance, rig.input, rig.output, w);
        for (int r = 0; r < options.repeats; ++r) {
            const int frame = 1 + options.warmup + r;
            rig.input.show(frame);
            rig.instance.setTime(DemoInput::seconds(frame));
            glFinish();
            // Run with --instr-atstart=no --collect-atstart=no: everything else runs at
            // valgrind's uninstrumented speed.
            CALLGRIND_START_INSTRUMENTATION;
            CALLGRIND_TOGGLE_COLLECT;
            const ffgl::FFResult result = rig.instance.processFrame(rig.input.texture(), rig.output);
            CALLGRIND_TOGGLE_COLLECT;
            CALLGRIND_STOP_INSTRUMENTATION;
            if (result != ffgl::FF_SUCCESS) return fail("a frame failed");
        }
        CALLGRIND_DUMP_STATS_AT(look->name);
        rig.release();
        std::printf("cpu: %s, %d frames collected at %s\n", look->name, options.repeats, sizeText(size).c_str());
    }
    return 0;
}

}  // namespace orvo::bench
