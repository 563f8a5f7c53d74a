// libFuzzer target over the effect file's header: each input is a whole effect file, and the same
// input read as an ISF file. Reading it never crashes, leaks or throws, and what it gives holds
// together: every problem points inside the file, the blanked GLSL keeps the file's size and lines,
// and a header that reads without errors names inputs that are GLSL identifiers. An ISF file's
// GLSL is rewritten keeping its lines, and its size expressions evaluate to a size.
#include "effect_file/effect_definition.h"
#include "effect_header/effect_header.h"
#include "isf/isf_file.h"
#include "isf/isf_glsl.h"
#include "isf/isf_renderer.h"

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

    const orvo::isf::IsfFile isf = orvo::isf::readIsf("fuzz.fs", text, text);
    for (const auto& p : isf.problems)
        require(p.position.line >= 0 && p.position.line <= lines, "an ISF problem points outside the file");
    for (const auto& input : isf.parameters)
        require(orvo::effect_header::isGlslIdentifier(input.name), "an ISF parameter's name is no identifier");
    const orvo::isf::IsfShaderTexts texts = orvo::isf::translateIsf(isf);
    require(!texts.fragment.empty() && !texts.vertex.empty(), "no GLSL for an ISF file");
    const std::string rewritten = orvo::isf::rewriteIsfText(text, orvo::isf::Stage::Fragment, texts.pictures);
    require(std::count(rewritten.begin(), rewritten.end(), '\n') == lines - 1, "the ISF rewrite lost lines");
    for (const auto& pass : isf.passes) {
        const auto value = [](std::string_view, double* v) {
            *v = 0.5;
            return true;
        };
        const int width = orvo::isf::passSize(pass.width, value, 640);
        require(width >= 1 && width <= 16384, "a pass size outside 1..16384");
    }
    (void)orvo::isf::looksLikeIsf(text);
    return 0;
}
