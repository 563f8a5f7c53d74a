// dump-shader: prints the Gold effect's fragment text as it is assembled, or with --chunks the
// map of its named sections, so a compile error's line can be read against the real text.
#include "framework/effect_assembly.h"
#include "shaders/gold_source.h"

#include <cstdio>
#include <cstring>

namespace {

int usage() {
    std::fprintf(stderr, "usage: dump-shader [--chunks]\n"
                         "  prints the assembled Gold effect text; --chunks lists its sections instead\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool chunks = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--chunks") == 0) chunks = true;
        else return usage();
    }

    // The Gold effect's switches: its source leaves inertia to the framework and it gets the
    // framework's motion reveal; no Studio 3D, no brand overlay.
    orvo::framework::EffectSwitches switches;
    switches.genericInertia = true;
    switches.motionReveal = true;
    const orvo::framework::AssembledText assembled = orvo::framework::assembleEffectText(orvo::shaders::kGoldSource, switches);

    if (!chunks) {
        std::fwrite(assembled.text.data(), 1, assembled.text.size(), stdout);
        return 0;
    }
    for (const orvo::framework::TextChunk& chunk : assembled.chunks)
        std::printf("%5d-%-5d %s\n", chunk.firstLine, chunk.firstLine + chunk.lineCount - 1, chunk.name.c_str());
    return 0;
}
