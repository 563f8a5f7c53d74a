// Builds a graphics pipeline from a program's SPIR-V on the null device and reads what the
// compiler reports for its vertex and fragment stage.
#pragma once

#include "null_device.h"
#include "spirv_program.h"
#include "stage_statistics.h"

#include <string>

namespace orvo::gpucost {

// Creates the pipeline (colour attachments after the fragment outputs' kinds, RGBA8 for
// floats) and fills *statistics. False with a message when the driver refuses the pipeline or a
// statistic is missing.
bool compilePipeline(const NullDevice& device, const SpirvProgram& program, ProgramStatistics* statistics,
                     std::string* error);

}  // namespace orvo::gpucost
