/*
 * Compiles each program that dump-shader lists to SPIR-V once. Then, for each requested family, it
 * opens a fresh null device and compiles every program into a pipeline there, filing the figures
 * under family and program. The first failure ends the survey, with the program (and, for
 * pipelines, the family) put before the message.
 */
#include "cost_survey.h"

#include "null_device.h"
#include "pipeline_statistics.h"
#include "program_texts.h"
#include "spirv_program.h"

namespace orvo::gpucost {

bool surveyPrograms(const std::string& dumpShader, const std::vector<std::string>& families, CostSurvey* survey,
                    std::string* error) {
    std::vector<ProgramSource> sources;
    if (!readPrograms(dumpShader, &sources, error)) return false;
    // The SPIR-V of each program is made once and reused for every family.
    std::vector<SpirvProgram> spirv(sources.size());
    *survey = CostSurvey{};
    for (size_t i = 0; i < sources.size(); ++i) {
        survey->programs.push_back(sources[i].name);
        if (!compileSpirvProgram(sources[i].vertex, sources[i].fragment, &spirv[i], error)) {
            *error = sources[i].name + ": " + *error;
            return false;
        }
    }
    for (const std::string& family : families) {
        // A new device per family: open sets the forced family before creating its instance, and
        // the destructor frees the device and instance when each loop pass ends.
        NullDevice device;
        if (!device.open(family, error)) return false;
        // Overwritten on each family, so the last family's driver string remains.
        survey->driver = device.driverInfo();
        for (size_t i = 0; i < sources.size(); ++i) {
            if (!compilePipeline(device, spirv[i], &survey->statistics[family][sources[i].name], error)) {
                *error = sources[i].name + " on " + family + ": " + *error;
                return false;
            }
        }
    }
    return true;
}

}  // namespace orvo::gpucost
