// dump-shader: prints the texts the Gold plugin hands to the driver, so a driver's error line can
// be read against the real text and every program can be put through another compiler.
//   dump-shader                     the effect's fragment shader (kit header, parameter uniforms,
//                                   then the assembled effect text)
//   dump-shader --chunks            the line ranges of the effect text's named sections instead
//   dump-shader --list              the name of every program the module compiles, one a line
//   dump-shader --program NAME [--stage vertex|fragment]
//                                   one program's text, the fragment stage unless told otherwise
#include "frame/program_catalogue.h"
#include "plugin/velk_gold.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int usage(const char* problem) {
    if (problem) std::fprintf(stderr, "dump-shader: %s\n", problem);
    std::fprintf(stderr,
                 "usage: dump-shader [--chunks | --list | --program NAME [--stage vertex|fragment]]\n"
                 "  without options prints the Gold effect's fragment shader; --chunks lists its sections by line;\n"
                 "  --list names every program the module compiles; --program prints one program's text\n");
    return 2;
}

void print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

}  // namespace

int main(int argc, char** argv) {
    bool chunks = false, list = false;
    const char* program = nullptr;
    const char* stage = nullptr;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--chunks") == 0) chunks = true;
        else if (std::strcmp(argv[i], "--list") == 0) list = true;
        else if (std::strcmp(argv[i], "--program") == 0 && hasValue) program = argv[++i];
        else if (std::strcmp(argv[i], "--stage") == 0 && hasValue) stage = argv[++i];
        else return usage((std::string("unknown or incomplete option ") + argv[i]).c_str());
    }
    if (chunks + list + (program != nullptr) > 1) return usage("--chunks, --list and --program exclude each other");
    if (stage && !program) return usage("--stage goes with --program");
    if (stage && std::strcmp(stage, "vertex") != 0 && std::strcmp(stage, "fragment") != 0)
        return usage("--stage is vertex or fragment");

    // Building the instance assembles its texts; nothing here needs a GL context.
    const Velk_Gold gold;
    if (list) {
        for (const orvo::PassDescriptorRef& p : orvo::programCatalogue(gold.configuration())) std::printf("%s\n", p->name.c_str());
        return 0;
    }
    if (program) {
        for (const orvo::PassDescriptorRef& p : orvo::programCatalogue(gold.configuration())) {
            if (p->name != program) continue;
            print(stage && std::strcmp(stage, "vertex") == 0 ? p->vertexText() : p->fragmentText());
            return 0;
        }
        return usage((std::string("no program named ") + program + " (see --list)").c_str());
    }
    if (!chunks) {
        print(gold.BuildFragmentShader());
        return 0;
    }
    int first = 1;
    for (const orvo::ShaderChunk& chunk : gold.GetEffectPass()->fragment) {
        const int lines = static_cast<int>(std::count(chunk.text.begin(), chunk.text.end(), '\n'));
        std::printf("%5d-%-5d %s\n", first, first + lines - 1, chunk.name.c_str());
        first += lines;
    }
    return 0;
}
