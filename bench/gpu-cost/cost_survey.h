// Every program dump-shader lists, compiled for each chosen chip on the null device.
#pragma once

#include "stage_statistics.h"

#include <map>
#include <string>
#include <vector>

namespace orvo::gpucost {

struct CostSurvey {
    std::vector<std::string> programs;  // in dump-shader's order
    std::string driver;                 // "radv Mesa 22.3.6"
    // family -> program -> figures
    std::map<std::string, std::map<std::string, ProgramStatistics>> statistics;

    const ProgramStatistics& of(const std::string& family, const std::string& program) const {
        return statistics.at(family).at(program);
    }
};

// False with a message naming the program or the family that failed.
bool surveyPrograms(const std::string& dumpShader, const std::vector<std::string>& families, CostSurvey* survey,
                    std::string* error);

}  // namespace orvo::gpucost
