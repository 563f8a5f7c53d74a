// libFuzzer target over the effect file's header: each input is a whole effect file. Reading it
// never crashes, leaks or throws, and what it gives holds together: every problem points inside the
// file, the blanked GLSL keeps the file's size and lines, and a header that reads without errors
// names inputs that are GLSL identifiers.
#include "effect_file/effect_definition.h"
#include "effect_header/effect_header.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "header fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const orvo::effect_file::EffectDefinition d = orvo::effect_file::readEffectDefinition("fuzz.glsl", text);
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    for (const auto& p : d.problems) {
        require(p.position.line >= 1 && p.position.line <= lines, "a problem points outside the file");
        require(p.position.column >= 1, "a problem has no column");
        require(!orvo::effect_header::describeProblem(p, "fuzz.glsl").empty(), "an empty message");
    }
    const std::string source = d.source();
    require(source.size() == text.size(), "the blanked text changed size");
    require(std::count(source.begin(), source.end(), '\n') == lines - 1, "the blanked text lost lines");
    require(d.pluginId.size() == 4, "the plugin ID is not four characters");
    require(!d.pluginName.empty() && d.pluginName.size() <= 16, "the plugin name does not fit FFGL's field");
    if (d.ok())
        for (const auto& input : d.header.inputs)
            require(orvo::effect_header::isGlslIdentifier(input.name), "an accepted input name is no identifier");
    return 0;
}
