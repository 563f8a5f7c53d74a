// orvo-gpu-cost: what every program of the plugin costs on AMD GPUs, by AMD's own shader
// compiler (Mesa's RADV driver on a device with no GPU behind it), and the budget the tests hold.
//   orvo-gpu-cost report          the GPU cost section of docs/performance.md, in Markdown
//   orvo-gpu-cost budget          the navi21 budget table, as tests/data/gpu-budget-navi21.txt holds it
//   orvo-gpu-cost check TABLE     exits 1 when a program grows more than 10 % over its line in
//                                 TABLE, or spills or uses scratch memory on any chip
// Each takes --dump-shader PATH, the dump-shader that names the programs and prints their texts
// (the one built beside it by default).
#include "budget.h"
#include "cost_report.h"
#include "cost_survey.h"
#include "frame_estimate.h"

#include <cstdio>
#include <cstring>

using namespace orvo::gpucost;

namespace {

const char* const kUsage = "usage: orvo-gpu-cost report | budget | check TABLE  [--dump-shader PATH]\n";

int fail(const std::string& message) {
    std::fprintf(stderr, "orvo-gpu-cost: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string command = argv[1];
    std::string table;
    std::string dumpShader = ORVO_DUMP_SHADER;
    int i = 2;
    if (command == "check") {
        if (argc < 3) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        table = argv[i++];
    } else if (command != "report" && command != "budget") {
        std::fprintf(stderr, "orvo-gpu-cost: unknown command %s\n%s", command.c_str(), kUsage);
        return 2;
    }
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dump-shader") == 0 && i + 1 < argc) {
            dumpShader = argv[++i];
        } else {
            std::fprintf(stderr, "orvo-gpu-cost: unknown or incomplete option %s\n%s", argv[i], kUsage);
            return 2;
        }
    }

    std::string error;
    std::map<std::string, double> budget;
    if (command == "check" && !readBudget(table, &budget, &error)) return fail(error);
    std::vector<std::string> families;
    if (command == "budget") {
        families.push_back(kBudgetFamily);
    } else {
        for (const Family& f : compiledFamilies()) families.push_back(f.name);
    }
    CostSurvey survey;
    if (!surveyPrograms(dumpShader, families, &survey, &error)) return fail(error);

    if (command == "report") return writeCostReport(survey, stdout, &error) ? 0 : fail(error);
    if (command == "budget") {
        writeBudget(survey, stdout);
        return 0;
    }
    std::printf("Fragment-stage inverse throughput on %s (%s) against %s; spills and scratch on %s",
                kBudgetFamily, survey.driver.c_str(), table.c_str(), families[0].c_str());
    for (size_t f = 1; f < families.size(); ++f) std::printf(", %s", families[f].c_str());
    std::printf("\n");
    if (checkBudget(survey, budget, stdout)) return 0;
    return fail("the budget check failed: see the FAILED lines above");
}
