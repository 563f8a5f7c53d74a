// GPU memory the instance holds in textures at 1920x1080, read from the host's side, and the
// resident memory of the process.
#include "case_support.h"
#include "gpu_memory.h"
#include "report.h"
#include "timed_frame.h"

#include <cstdio>

namespace orvo::bench {

// Measures resident memory before anything opens and again once the context and the plugin are
// open. Then, for each selected look, it counts the instance's textures after its frames and again
// after deinstantiating it. Only the first requested size is used, or 1920x1080 when none is
// given. Any failure to open or create returns 1 after its message is printed.
int runMemoryCase(const Options& options) {
    const double startMiB = residentMiB();
    host::HeadlessContext context;
    BenchPlugin plugin;
    if (!openContext(context) || !openPlugin(plugin, options.plugin)) return 1;
    const double openMiB = residentMiB();
    const Size size = sizesOr(options, {{1920, 1080}}).front();

    std::printf("\nTextures the instance holds at %s after %d frames (the host's input and output excluded).\n",
                sizeText(size).c_str(), 1 + options.warmup);
    tableHeader({"look", "textures", "MiB", "by size and format"});
    for (const Look* look : selectedLooks(options)) {
        OutputRig rig;
        if (!rig.create(plugin, size, *look, 1 + options.warmup)) return 1;
        // w runs from 0 through warmup, which makes 1 + warmup frames: one per distinct input
        // frame rendered at create, and the count the heading prints.
        for (int w = 0; w <= options.warmup; ++w) runTimedFrame(rig.instance, rig.input, rig.output, w);
        const TextureMemory memory = texturesExcept({rig.input.texture().name(), rig.output.texture()});
        std::string groups;
        for (const TextureGroup& g : memory.groups) {
            if (!groups.empty()) groups += ", ";
            groups += std::to_string(g.count) + " × " + std::to_string(g.width) + "x" + std::to_string(g.height) + " " +
                      formatName(g.format) + " (" + formatNumber(g.bytes / 1048576.0, 2) + ")";
        }
        // Bytes to MiB: an RGBA8 texture at 1920x1080 takes 1920 × 1080 × 4 = 8294400 bytes, about
        // 7.91 MiB.
        const double mib = memory.bytes / 1048576.0;
        tableRow({look->name, std::to_string(memory.textures), formatNumber(mib, 1), groups});
        key(std::string("memory.") + look->name + ".textures_mib", mib);
        const GLuint input = rig.input.texture().name(), output = rig.output.texture();
        rig.instance.deinstantiate();
        // The host's input and output textures stay alive until the release below, so they are
        // excluded again; what remains is what the instance kept past deinstantiation.
        const TextureMemory left = texturesExcept({input, output});
        if (left.textures != 0)
            std::printf("\n(%d textures, %.1f MiB, left after FF_DEINSTANTIATE_GL)\n", left.textures,
                        left.bytes / 1048576.0);
        rig.release();
    }
    const double peak = peakResidentMiB();
    std::printf("\nResident memory of the process: %.0f MiB with the context and the plugin open (%.0f MiB before), "
                "peak %.0f MiB (input frames rendered on the CPU included).\n",
                openMiB, startMiB, peak);
    key("memory.peak_rss_mib", peak);
    key("memory.open_rss_mib", openMiB);
    return 0;
}

}  // namespace orvo::bench
