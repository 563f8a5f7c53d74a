/*
 * Writes section 9 of the benchmark document: compiler statistics per program and family, then a
 * per-frame time estimate built from those statistics and a model of each GPU. writeCostReport
 * first builds the list of passes each benchmark look draws at 1080p and 4K. It checks each pass
 * against the survey, so an unknown program stops it before anything is printed. It then writes
 * each compiled family's fragment table, the vertex table and the estimate section, which prices
 * each pass from its draws, its size and its fragment throughput.
 */
#include "cost_report.h"

#include "frame_estimate.h"
#include "frame_passes.h"

#include <algorithm>

namespace orvo::gpucost {

namespace {

struct OutputSize {
    int width;
    int height;
    const char* label;
};
// Index 0 is 1080p and index 1 is 4K; LookFrames::passes and the estimate loops use the same
// indices.
const OutputSize kSizes[] = {{1920, 1080, "1080p"}, {3840, 2160, "4K"}};

// Rounds to a whole number: 12.6 gives "13".
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

// Milliseconds with three significant digits, down to a thousandth.
std::string milliseconds(double ms) {
    // For example, 12.345 gives "12.3", 3.456 gives "3.46" and 0.1234 gives "0.123".
    char text[32];
    if (ms >= 10.0) std::snprintf(text, sizeof text, "%.1f", ms);
    else if (ms >= 1.0) std::snprintf(text, sizeof text, "%.2f", ms);
    else std::snprintf(text, sizeof text, "%.3f", ms);
    return text;
}

// A Markdown paragraph wrapped at 100 columns, as the rest of the document is, then a blank line.
void paragraph(std::FILE* out, const std::string& text) {
    // Words are split at spaces only, so runs of spaces collapse and a newline stays inside its
    // word. A word starts a new line when adding it would pass 100 bytes, and a longer word stands
    // alone on its line. Length is counted in bytes, so × or ÷ weigh more than one column.
    std::string line, word;
    const auto flush = [&] {
        if (word.empty()) return;
        if (!line.empty() && line.size() + 1 + word.size() > 100) {
            std::fprintf(out, "%s\n", line.c_str());
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        word.clear();
    };
    for (char c : text) {
        if (c == ' ') flush();
        else word += c;
    }
    flush();
    std::fprintf(out, "%s\n\n", line.c_str());
}

// Gives "1920 × 1080", or "1920 × 1080, 3 draws" when a pass draws more than once.
std::string passSize(const PassDraw& pass) {
    std::string text = std::to_string(pass.width) + " × " + std::to_string(pass.height);
    if (pass.draws > 1) text += ", " + std::to_string(pass.draws) + " draws";
    return text;
}

// One Markdown row per program, in the survey's order, for one family's fragment stage; waves per
// SIMD come from wavesPerSimd with the family's RDNA flag.
void fragmentTable(const CostSurvey& survey, const Family& family, std::FILE* out) {
    std::fprintf(out, "**%s (%s)**, fragment stage:\n\n", family.name.c_str(), family.generation.c_str());
    std::fprintf(out, "| program | instructions | VGPRs | SGPRs | spilled SGPRs, VGPRs | scratch bytes | waves per SIMD "
                      "| latency | inverse throughput | memory clauses VMEM, SMEM |\n");
    std::fprintf(out, "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n");
    for (const std::string& program : survey.programs) {
        const StageStatistics& s = survey.of(family.name, program).fragment;
        std::fprintf(out, "| %s | %s | %s | %s | %s, %s | %s | %s | %s | %s | %s, %s |\n", program.c_str(),
                     number(s.instructions).c_str(), number(s.vgprs).c_str(), number(s.sgprs).c_str(),
                     number(s.spilledSgprs).c_str(), number(s.spilledVgprs).c_str(), number(s.scratchBytes).c_str(),
                     number(wavesPerSimd(s, family.rdna)).c_str(), number(s.latency).c_str(),
                     number(s.inverseThroughput).c_str(), number(s.vmemClauses).c_str(), number(s.smemClauses).c_str());
    }
    std::fprintf(out, "\n");
}

// There is one column per family in compiledFamilies, each holding the vertex stage's instructions
// and inverse throughput.
void vertexTable(const CostSurvey& survey, std::FILE* out) {
    paragraph(out, "Vertex stage (four vertices per draw, or four per debris tile): instructions and inverse "
                   "throughput per wave on each chip, and the most any chip spilled or put in scratch:");
    std::fprintf(out, "| program |");
    for (const Family& f : compiledFamilies()) std::fprintf(out, " %s |", f.name.c_str());
    std::fprintf(out, " spilled registers, scratch bytes |\n| --- |");
    for (size_t i = 0; i < compiledFamilies().size(); ++i) std::fprintf(out, " --- |");
    std::fprintf(out, " --- |\n");
    for (const std::string& program : survey.programs) {
        std::fprintf(out, "| %s |", program.c_str());
        // For each program, SGPR and VGPR spills are summed within each family; the largest sum
        // and the largest scratch over all families then fill the last column.
        double spilled = 0, scratch = 0;
        for (const Family& f : compiledFamilies()) {
            const StageStatistics& s = survey.of(f.name, program).vertex;
            std::fprintf(out, " %s, %s |", number(s.instructions).c_str(), number(s.inverseThroughput).c_str());
            spilled = std::max(spilled, s.spilledSgprs + s.spilledVgprs);
            scratch = std::max(scratch, s.scratchBytes);
        }
        std::fprintf(out, " %s, %s |\n", number(spilled).c_str(), number(scratch).c_str());
    }
}

// One look's passes at each output size, computed once and used by every table of the estimate.
struct LookFrames {
    Look look;
    std::vector<PassDraw> passes[2];  // by kSizes
};

// A frame's estimate is the sum of its passes, each priced with the fragment throughput of the
// GPU's family.
double frameMilliseconds(const CostSurvey& survey, const std::vector<PassDraw>& passes, const GpuModel& gpu) {
    double total = 0;
    for (const PassDraw& pass : passes)
        total += passMilliseconds(pass, survey.of(gpu.family, pass.program).fragment.inverseThroughput, gpu);
    return total;
}

// Prints the model and its GPU figures, then a per-frame table with a pair of columns per GPU,
// then one pass-by-pass table per look with a column per size per GPU.
void estimateSection(const CostSurvey& survey, const std::vector<LookFrames>& frames, std::FILE* out) {
    std::fprintf(out, "\n### Per frame, estimated\n\n");
    paragraph(out, "A static estimate, in which loops count as the compiler assumes; not a measurement. Each pass "
                   "costs");
    // For example, one 1920 × 1080 draw with T = 100 on 40 CUs of 2 SIMDs at 2.0 GHz: 2073600 ÷ 64
    // = 32400 waves, × 100 = 3.24 million cycles, ÷ (80 × 2.0 million cycles per ms) ≈ 0.020 ms.
    std::fprintf(out, "    ms = draws × width × height ÷ 64 × T ÷ (CUs × SIMDs per CU × clock)\n\n");
    paragraph(out, "with T the inverse throughput of its fragment stage (cycles per wave of 64 fragments on one "
                   "SIMD) for the GPU's generation, and a frame is the sum of its passes. It assumes every pass "
                   "fills the whole GPU by itself with its waves overlapping as the compiler assumes, and leaves out "
                   "the vertex stages, the fixed-function units, memory bandwidth and the gaps between passes. "
                   "Public figures, boost clocks:");
    std::fprintf(out, "| GPU | kind | figures of | CUs | SIMDs per CU | clock (GHz) |\n"
                      "| --- | --- | --- | --- | --- | --- |\n");
    for (const GpuModel& gpu : estimateGpus())
        std::fprintf(out, "| %s | %s | %s | %d | %d | %.2f |\n", gpu.name.c_str(), gpu.kind.c_str(), gpu.family.c_str(),
                     gpu.computeUnits, gpu.simdsPerUnit, gpu.clockGHz);
    std::fprintf(out, "\n");
    paragraph(out, "The 680M's own chip (rembrandt) is not among the null device's; it is RDNA2 and takes navi21's "
                   "figures.");
    paragraph(out, "Milliseconds per frame, the whole frame and its main pass (\"effect\", or \"effect-off\" while "
                   "the off switches are at 0, as in both looks):");
    std::fprintf(out, "| look | size |");
    for (const GpuModel& gpu : estimateGpus()) std::fprintf(out, " %s | main |", gpu.name.c_str());
    std::fprintf(out, "\n| --- | --- |");
    for (size_t i = 0; i < estimateGpus().size(); ++i) std::fprintf(out, " --- | --- |");
    std::fprintf(out, "\n");
    for (const LookFrames& f : frames) {
        for (int size = 0; size < 2; ++size) {
            std::fprintf(out, "| %s | %d × %d |", f.look.name.c_str(), kSizes[size].width, kSizes[size].height);
            for (const GpuModel& gpu : estimateGpus()) {
                // Only passes flagged main count toward the main column, while the frame column
                // sums every pass.
                double main = 0;
                for (const PassDraw& pass : f.passes[size])
                    if (pass.main)
                        main += passMilliseconds(pass, survey.of(gpu.family, pass.program).fragment.inverseThroughput, gpu);
                std::fprintf(out, " %s | %s |", milliseconds(frameMilliseconds(survey, f.passes[size], gpu)).c_str(),
                             milliseconds(main).c_str());
            }
            std::fprintf(out, "\n");
        }
    }

    std::fprintf(out, "\n");
    paragraph(out, "Pass by pass. The sizes follow the plugin's own rules (the constants and functions under \"size "
                   "from\") for an input picture of the output's size, with the parameters the look sets and the "
                   "rest at their defaults; a pass the look does not run is not listed. The debris tiles are counted "
                   "as if a piece reached every tile: the tile pass shades only the tiles a piece reaches, so its row "
                   "is an upper bound.");
    for (const LookFrames& f : frames) {
        std::fprintf(out, "Look **%s**, milliseconds:\n\n| pass | size from | fragments at 1080p | at 4K |",
                     f.look.name.c_str());
        for (const GpuModel& gpu : estimateGpus()) std::fprintf(out, " %s 1080p | 4K |", gpu.name.c_str());
        std::fprintf(out, "\n| --- | --- | --- | --- |");
        for (size_t i = 0; i < estimateGpus().size(); ++i) std::fprintf(out, " --- | --- |");
        std::fprintf(out, "\n");
        // Rows in the order the larger frame draws them (it may add the inertia pre-filter or the
        // blit), then any pass only the smaller one draws.
        std::vector<std::string> rows;
        // Each program becomes one row, however many passes at either size draw it.
        for (int size : {1, 0})
            for (const PassDraw& pass : f.passes[size])
                if (std::find(rows.begin(), rows.end(), pass.program) == rows.end()) rows.push_back(pass.program);
        for (const std::string& program : rows) {
            const PassDraw* drawn[2] = {nullptr, nullptr};
            // drawn holds this program's pass at each size, or null where that size does not draw
            // it; if a size draws it more than once, the last such pass is kept.
            for (int size = 0; size < 2; ++size)
                for (const PassDraw& pass : f.passes[size])
                    if (pass.program == program) drawn[size] = &pass;
            // Every row came from one of the two lists, so at least one pointer is set; the 1080p
            // rule is preferred.
            const std::string& rule = (drawn[0] ? drawn[0] : drawn[1])->rule;
            std::fprintf(out, "| %s | %s |", program.c_str(), rule.c_str());
            // A size that does not draw the pass gets "—" in both its size column and its time
            // columns.
            for (const PassDraw* pass : drawn) std::fprintf(out, " %s |", pass ? passSize(*pass).c_str() : "—");
            for (const GpuModel& gpu : estimateGpus()) {
                // T is looked up once per GPU and row, then priced for each size's draw.
                const double t = survey.of(gpu.family, program).fragment.inverseThroughput;
                for (const PassDraw* pass : drawn)
                    std::fprintf(out, " %s |", pass ? milliseconds(passMilliseconds(*pass, t, gpu)).c_str() : "—");
            }
            std::fprintf(out, "\n");
        }
        std::fprintf(out, "\n");
    }
}

// "64 fragments each in every fragment stage", or the sizes found.
std::string waveSizes(const CostSurvey& survey) {
    // Collects the distinct fragment wave sizes over every family and program, in the order first
    // met. When 64 is met before 32, the text reads "the fragment stages run waves of 64 32
    // fragments".
    std::vector<int> sizes;
    for (const auto& [family, programs] : survey.statistics)
        for (const auto& [program, statistics] : programs)
            if (std::find(sizes.begin(), sizes.end(), statistics.fragment.waveSize) == sizes.end())
                sizes.push_back(statistics.fragment.waveSize);
    if (sizes.size() == 1) return std::to_string(sizes[0]) + " fragments each in every fragment stage";
    std::string text = "the fragment stages run waves of";
    for (int size : sizes) text += " " + std::to_string(size);
    return text + " fragments";
}

}  // namespace

// On RDNA, subgroupsPerSimd is multiplied by 32 and divided by the stage's wave size, so 16 with
// waves of 64 gives 8; other families use it unchanged.
double wavesPerSimd(const StageStatistics& stage, bool rdna) {
    return rdna ? stage.subgroupsPerSimd * 32.0 / stage.waveSize : stage.subgroupsPerSimd;
}

// Returns false with error, before printing anything, when a look's passes cannot be built or draw
// a program the survey's first family does not list. That lookup takes survey.statistics.begin(),
// so the survey must hold at least one family.
bool writeCostReport(const CostSurvey& survey, std::FILE* out, std::string* error) {
    std::vector<LookFrames> frames;
    for (const Look& look : benchmarkLooks()) {
        LookFrames f{look, {}};
        for (int size = 0; size < 2; ++size) {
            if (!framePasses(look, kSizes[size].width, kSizes[size].height, &f.passes[size], error)) return false;
            for (const PassDraw& pass : f.passes[size]) {
                if (survey.statistics.begin()->second.count(pass.program)) continue;
                *error = "the " + look.name + " look draws " + pass.program + ", which dump-shader does not list";
                return false;
            }
        }
        frames.push_back(std::move(f));
    }

    // The heading and the opening paragraphs are fixed text, apart from the driver string and the
    // wave sizes.
    std::fprintf(out, "## 9. GPU cost on AMD GPUs: a static estimate\n\n");
    paragraph(out,
              "Not a measurement. Sections 1 to 8 time Mesa's software renderer; this section says what the "
              "programs would cost on AMD GPUs, from the compiler alone. Every program that `dump-shader --list` "
              "names is compiled, vertex and fragment stage, by Mesa's Vulkan driver for AMD (" + survey.driver +
              ") on its null device (`RADV_FORCE_FAMILY`): it runs the ACO compiler exactly as for the named chip, "
              "with no GPU behind it, and reports the compiler's statistics "
              "(`VK_KHR_pipeline_executable_properties`). The GLSL 4.10 texts reach it as SPIR-V from glslang, with "
              "the loose uniforms in a default uniform block as `glslangValidator -V -R` puts them, a name bound "
              "alike in both stages, and floating-point outputs exported as to an RGBA8 target. Written by "
              "`orvo-gpu-cost report` (`bench/gpu-cost/`); `bash bench/run-gpu-cost.sh` rewrites this section alone "
              "in about a minute, and `bench/run-bench.sh` runs it too. `tests/data/gpu-budget-navi21.txt` holds "
              "each program's navi21 throughput, which the `GpuCostBudget` test keeps (more than 10 % over fails, "
              "and so does any spill or scratch).");
    paragraph(out,
              "Latency and inverse throughput are ACO's static estimates in cycles: latency for one wave on its own; "
              "inverse throughput, the cycles a SIMD spends per wave of 64 fragments while as many waves overlap as "
              "the registers allow. A loop that the compiler does not unroll counts as 8 iterations whatever its "
              "real trip count (the debris bins and tiles walk the pieces, the floor band the shadow casters), and a "
              "texture read counts a fixed latency, not the memory's. So they compare programs and versions; they "
              "are times only through the model at the end. A GL driver (radeonsi, NVIDIA's, Apple's) compiles the "
              "same text its own way. Waves per SIMD count waves of the stage's own size: " + waveSizes(survey) +
              ".");
    // The tables follow the prose: one fragment table per compiled family, then the vertex table
    // across all families, then the estimate.
    for (const Family& family : compiledFamilies()) fragmentTable(survey, family, out);
    vertexTable(survey, out);
    estimateSection(survey, frames, out);
    return true;
}

}  // namespace orvo::gpucost
