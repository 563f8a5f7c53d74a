// What the compiler reports for one program, stage by stage.
#pragma once

namespace orvo::gpucost {

// One stage's figures, under the names RADV gives them. Latency and inverse throughput are
// ACO's static estimates in cycles: a loop it does not unroll counts as 8 iterations.
struct StageStatistics {
    int waveSize = 64;             // lanes per wave the stage runs with
    double instructions = 0;
    double vgprs = 0;
    double sgprs = 0;              // before scheduling: RDNA reports a fixed 128 after it
    double spilledVgprs = 0;
    double spilledSgprs = 0;
    double scratchBytes = 0;       // per lane
    double subgroupsPerSimd = 0;   // as RADV counts them: in wave32 units on RDNA
    double latency = 0;            // cycles of one wave on its own
    double inverseThroughput = 0;  // cycles per 64 lanes (a wave64) on one SIMD, waves overlapping
    double vmemClauses = 0;        // memory clauses: vector (textures) ...
    double smemClauses = 0;        // ... and scalar (uniforms)
};

struct ProgramStatistics {
    StageStatistics vertex;
    StageStatistics fragment;
};

}  // namespace orvo::gpucost
