/*
 * Reads, writes and checks the budget table that maps each program to its navi21 fragment-stage
 * inverse throughput. readBudget parses the checked-in file into a map, and writeBudget prints a
 * fresh table from a survey in the same format. checkBudget compares a survey against the map. It
 * also fails on spills and scratch in any family, and on table lines for programs the survey does
 * not list.
 */
#include "budget.h"

#include <fstream>
#include <sstream>

namespace orvo::gpucost {

namespace {

// What any family put in spilled registers or scratch memory, as "gfx1100 fragment: 4 VGPRs
// spilled", or "" when none did.
std::string spillsOf(const CostSurvey& survey, const std::string& program) {
    std::string found;
    for (const auto& [family, programs] : survey.statistics) {
        // map::at throws when a family's statistics lack this program.
        const ProgramStatistics& p = programs.at(program);
        for (const auto& [stageName, stage] : {std::pair<const char*, const StageStatistics*>{"vertex", &p.vertex},
                                               {"fragment", &p.fragment}}) {
            // Only a stage with some spill or scratch adds text, and each addition after the first
            // is preceded by "; ". Text longer than the 200-byte buffer is cut off.
            if (stage->spilledSgprs + stage->spilledVgprs + stage->scratchBytes == 0) continue;
            char text[200];
            std::snprintf(text, sizeof text, "%s%s %s stage spills %.0f SGPRs and %.0f VGPRs, %.0f bytes of scratch",
                          found.empty() ? "" : "; ", family.c_str(), stageName, stage->spilledSgprs,
                          stage->spilledVgprs, stage->scratchBytes);
            found += text;
        }
    }
    return found;
}

}  // namespace

bool readBudget(const std::string& path, std::map<std::string, double>* budget, std::string* error) {
    std::ifstream file(path);
    if (!file) {
        *error = "cannot read the budget table " + path;
        return false;
    }
    budget->clear();
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        // Everything from "#" on is a comment, so "effect 120 # note" yields program effect with
        // 120; a line left blank is skipped.
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::string program, rest;
        double throughput = 0;
        if (!(fields >> program)) continue;
        // Rejects a missing or non-positive number, a third field, or a program already read; the
        // map keeps the lines read before the bad one.
        if (!(fields >> throughput) || throughput <= 0 || (fields >> rest) || budget->count(program)) {
            *error = path + ":" + std::to_string(number) + ": expected \"program throughput\", once per program";
            return false;
        }
        (*budget)[program] = throughput;
    }
    return true;
}

void writeBudget(const CostSurvey& survey, std::FILE* out) {
    std::fprintf(out,
                 "# Each program's fragment-stage inverse throughput on navi21 (RDNA2): ACO's static estimate, in\n"
                 "# cycles per wave of 64 fragments on one SIMD, from %s on RADV's null device.\n"
                 "# The GpuCostBudget test fails when a program grows more than 10 %% over its line, and when any\n"
                 "# program spills registers or uses scratch memory. A change that makes a pass heavier updates\n"
                 "# its line in the same commit and says why. Printed by: orvo-gpu-cost budget\n",
                 survey.driver.c_str());
    // The widths 28 and 6 keep the columns aligned, and the throughput is rounded to whole cycles.
    for (const std::string& program : survey.programs)
        std::fprintf(out, "%-28s %6.0f\n", program.c_str(), survey.of(kBudgetFamily, program).fragment.inverseThroughput);
}

bool checkBudget(const CostSurvey& survey, const std::map<std::string, double>& budget, std::FILE* out) {
    bool ok = true;
    for (const std::string& program : survey.programs) {
        // now is held against the line times 1 ± kBudgetSlack: with a line of 100, 111 fails, 110
        // passes, and anything under 90 passes with a note to lower the line.
        const double now = survey.of(kBudgetFamily, program).fragment.inverseThroughput;
        const auto line = budget.find(program);
        const std::string spills = spillsOf(survey, program);
        if (line == budget.end()) {
            std::fprintf(out, "FAILED  %-28s %6.0f: no line in the budget table; add one (orvo-gpu-cost budget prints it)\n",
                         program.c_str(), now);
            ok = false;
        } else if (now > line->second * (1.0 + kBudgetSlack)) {
            std::fprintf(out,
                         "FAILED  %-28s %6.0f: %.2f× its budget of %.0f, more than 10 %% over. If the pass must be "
                         "heavier, update its line in the same commit and say why\n",
                         program.c_str(), now, now / line->second, line->second);
            ok = false;
        } else {
            std::fprintf(out, "ok      %-28s %6.0f: %.2f× its budget of %.0f%s\n", program.c_str(), now, now / line->second,
                         line->second, now < line->second * (1.0 - kBudgetSlack) ? " (well under: lower its line)" : "");
        }
        // Spills are checked apart from the budget, so one program can print two FAILED lines.
        if (!spills.empty()) {
            std::fprintf(out, "FAILED  %-28s %s\n", program.c_str(), spills.c_str());
            ok = false;
        }
    }
    // The reverse check: a line naming a program the survey does not list also fails.
    for (const auto& [program, throughput] : budget) {
        bool listed = false;
        for (const std::string& p : survey.programs) listed = listed || p == program;
        if (listed) continue;
        std::fprintf(out, "FAILED  %-28s the budget table names it, but dump-shader does not list it: remove its line\n",
                     program.c_str());
        ok = false;
    }
    return ok;
}

}  // namespace orvo::gpucost
