// What a frame would cost on named AMD GPUs by the compiler's static throughput: a model, not a
// measurement. A pass costs (fragments / 64) x its fragment stage's inverse throughput in
// cycles on one SIMD, spread over every SIMD of the GPU at its boost clock.
#pragma once

#include "frame_passes.h"

#include <string>
#include <vector>

namespace orvo::gpucost {

// A chip generation the null device compiles for.
struct Family {
    std::string name;  // RADV_FORCE_FAMILY
    std::string generation;
    bool rdna = true;  // RDNA counts subgroups per SIMD in wave32 units
};

const std::vector<Family>& compiledFamilies();

// A GPU of the estimate, with public figures (compute units, boost clock).
struct GpuModel {
    std::string name;
    std::string kind;
    std::string family;  // whose compiled figures it takes
    int computeUnits = 0;
    int simdsPerUnit = 0;
    double clockGHz = 0;
};

const std::vector<GpuModel>& estimateGpus();

// Milliseconds of all the pass's draws on the GPU, for a fragment stage of that throughput.
double passMilliseconds(const PassDraw& pass, double inverseThroughput, const GpuModel& gpu);

}  // namespace orvo::gpucost
