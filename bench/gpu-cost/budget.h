// The budget table: each program's fragment-stage inverse throughput on navi21, checked in, and
// the check the GpuCostBudget test runs against it.
#pragma once

#include "cost_survey.h"

#include <cstdio>
#include <map>
#include <string>

namespace orvo::gpucost {

constexpr const char* kBudgetFamily = "navi21";
// A program may grow this much over its line before the check fails.
constexpr double kBudgetSlack = 0.10;

// Lines "program throughput", with "#" comments. False with the line that does not parse.
bool readBudget(const std::string& path, std::map<std::string, double>* budget, std::string* error);

// The table for the survey's navi21 figures, as the file holds it.
void writeBudget(const CostSurvey& survey, std::FILE* out);

// One line per program on out; false when a program has no line, grows more than the slack over
// it, or spills or uses scratch in either stage on any family of the survey, or when the table
// names a program the survey lacks.
bool checkBudget(const CostSurvey& survey, const std::map<std::string, double>& budget, std::FILE* out);

}  // namespace orvo::gpucost
