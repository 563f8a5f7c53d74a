// The GPU budget check on compiler figures made up here, so each way it must fail is seen
// failing without a driver: growth past the slack, a spill or scratch on any chip and stage, a
// program without a line, a line for a program that is gone, and a table that does not parse.
#include "budget.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>

using namespace orvo::gpucost;

namespace {

// Two programs on two chip families whose fragment inverse throughputs equal kTable, so the
// unchanged survey passes the check.
CostSurvey survey() {
    CostSurvey s;
    s.programs = {"effect", "blit"};
    s.driver = "test";
    for (const char* family : {"navi21", "polaris10"}) {
        s.statistics[family]["effect"].fragment.inverseThroughput = 1000;
        s.statistics[family]["blit"].fragment.inverseThroughput = 24;
    }
    return s;
}

const std::map<std::string, double> kTable = {{"effect", 1000}, {"blit", 24}};

// The check's verdict and what it printed.
bool check(const CostSurvey& s, const std::map<std::string, double>& table, std::string* printed) {
    // The check writes to a temporary file. The file is rewound and read in 4096-byte chunks until
    // fread returns 0, which collects everything printed.
    std::FILE* out = std::tmpfile();
    const bool ok = checkBudget(s, table, out);
    std::rewind(out);
    printed->clear();
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) printed->append(buffer, n);
    std::fclose(out);
    return ok;
}

}  // namespace

// 1090 against a budget of 1000 is 9 % and passes, while 1110 is 11 % and fails, which puts the
// slack between the two. Per the case names, growth is judged on navi21 only and a cheaper program
// passes, whereas spills and scratch fail on any family and any stage.
TEST(GpuBudgetCheck, FailsOnGrowthPastTenPercentSpillsScratchAndStaleTables) {
    struct Case {
        const char* what;
        std::function<void(CostSurvey&, std::map<std::string, double>&)> change;
        bool passes;
        const char* failedLine;  // what the FAILED line names
    } const cases[] = {
        {"as budgeted", [](CostSurvey&, std::map<std::string, double>&) {}, true, ""},
        {"9 % over", [](CostSurvey& s, auto&) { s.statistics["navi21"]["effect"].fragment.inverseThroughput = 1090; },
         true, ""},
        {"11 % over", [](CostSurvey& s, auto&) { s.statistics["navi21"]["effect"].fragment.inverseThroughput = 1110; },
         false, "effect"},
        {"only navi21 is budgeted",
         [](CostSurvey& s, auto&) { s.statistics["polaris10"]["effect"].fragment.inverseThroughput = 5000; }, true, ""},
        {"much cheaper", [](CostSurvey& s, auto&) { s.statistics["navi21"]["effect"].fragment.inverseThroughput = 100; },
         true, ""},
        {"a spilled VGPR in a vertex stage on polaris10",
         [](CostSurvey& s, auto&) { s.statistics["polaris10"]["blit"].vertex.spilledVgprs = 1; }, false, "blit"},
        {"a spilled SGPR on navi21",
         [](CostSurvey& s, auto&) { s.statistics["navi21"]["effect"].fragment.spilledSgprs = 2; }, false, "effect"},
        {"scratch memory", [](CostSurvey& s, auto&) { s.statistics["polaris10"]["effect"].fragment.scratchBytes = 16; },
         false, "effect"},
        {"a program without a line", [](CostSurvey&, auto& table) { table.erase("blit"); }, false, "blit"},
        {"a line for a program that is gone", [](CostSurvey&, auto& table) { table["mask"] = 170; }, false, "mask"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CostSurvey s = survey();
        std::map<std::string, double> table = kTable;
        // Each case changes a fresh copy of the survey and the table, so no change carries over
        // into the next case.
        c.change(s, table);
        std::string printed;
        EXPECT_EQ(check(s, table, &printed), c.passes) << printed;
        // A failure must print "FAILED" followed by two spaces and the program's name. A pass must
        // print no "FAILED" at all.
        if (!c.passes) EXPECT_NE(printed.find(std::string("FAILED  ") + c.failedLine), std::string::npos) << printed;
        else EXPECT_EQ(printed.find("FAILED"), std::string::npos) << printed;
    }
}

// A line holds a name and one nonzero number. "#" starts a comment and blank lines are skipped,
// while a missing, unparsable, zero or extra value and a repeated name are all refused.
TEST(GpuBudgetTable, ReadsLinesAndCommentsAndRefusesWhatDoesNotParse) {
    struct Case {
        const char* text;
        bool reads;
        std::map<std::string, double> want;
    } const cases[] = {
        {"# comment\n\neffect 10653  # why it grew\nblit 24\n", true, {{"effect", 10653}, {"blit", 24}}},
        {"effect\n", false, {}},
        {"effect ten\n", false, {}},
        {"effect 0\n", false, {}},
        {"effect 1 2\n", false, {}},
        {"effect 1\neffect 2\n", false, {}},
    };
    const std::string path = ::testing::TempDir() + "gpu-budget.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The same file is overwritten for each case.
        std::ofstream(path) << c.text;
        std::map<std::string, double> table;
        std::string error;
        EXPECT_EQ(readBudget(path, &table, &error), c.reads) << error;
        if (c.reads) EXPECT_EQ(table, c.want);
        else EXPECT_NE(error.find(path + ":"), std::string::npos) << error;
    }
    std::string error;
    std::map<std::string, double> table;
    // A file that does not exist is refused as well.
    EXPECT_FALSE(readBudget(path + ".missing", &table, &error));
}
