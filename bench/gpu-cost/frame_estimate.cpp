#include "frame_estimate.h"

namespace orvo::gpucost {

const std::vector<Family>& compiledFamilies() {
    static const std::vector<Family> families = {
        {"navi21", "RDNA2", true},
        {"gfx1100", "RDNA3", true},
        {"polaris10", "GCN4", false},
    };
    return families;
}

const std::vector<GpuModel>& estimateGpus() {
    // An RDNA compute unit has two SIMD32, a GCN one four SIMD16 (each runs a wave64 instruction
    // in four cycles, which the GCN throughput figures already count). The 680M (rembrandt) is not
    // among the null device's chips; it is RDNA2 like navi21 and takes its figures.
    static const std::vector<GpuModel> gpus = {
        {"Radeon RX 6800 XT", "discrete RDNA2", "navi21", 72, 2, 2.25},
        {"Radeon 680M", "laptop RDNA2, 12 CU", "navi21", 12, 2, 2.4},
        {"Radeon RX 580", "older discrete GCN4", "polaris10", 36, 4, 1.34},
    };
    return gpus;
}

double passMilliseconds(const PassDraw& pass, double inverseThroughput, const GpuModel& gpu) {
    const double fragments = static_cast<double>(pass.draws) * pass.width * pass.height;
    const double cycles = fragments / 64.0 * inverseThroughput;
    const double simdCyclesPerMs = gpu.computeUnits * gpu.simdsPerUnit * gpu.clockGHz * 1e6;
    return cycles / simdCyclesPerMs;
}

}  // namespace orvo::gpucost
