// dump-shader: prints the Gold effect's fragment shader exactly as the plugin compiles it (kit
// header, parameter uniforms, then the assembled effect text), or with --chunks the line ranges
// of its named sections, so a driver's error line can be read against the real text.
#include "plugin/velk_gold.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: dump-shader [--chunks]\n"
                 "  prints the Gold effect's fragment shader; --chunks lists its sections by line instead\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool chunks = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--chunks") == 0) chunks = true;
        else return usage();
    }

    // Building the instance assembles its texts; nothing here needs a GL context.
    const Velk_Gold gold;
    if (!chunks) {
        const std::string text = gold.BuildFragmentShader();
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    const int prefix = gold.FragmentPrefixLineCount();
    std::printf("%5d-%-5d %s\n", 1, prefix, "kit header and parameter uniforms");
    for (const orvo::framework::TextChunk& chunk : gold.GetEffectText().chunks)
        std::printf("%5d-%-5d %s\n", prefix + chunk.firstLine, prefix + chunk.firstLine + chunk.lineCount - 1,
                    chunk.name.c_str());
    return 0;
}
