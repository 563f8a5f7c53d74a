// The passes one frame of the Gold effect draws for a look at an output size, each with the
// program it runs and the fragments it shades, from the plugin's own sizing rules and switches.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orvo::gpucost {

// Parameters set by name (an option by its label), the rest at their defaults; as the benchmark's
// looks are given.
struct Look {
    std::string name;
    std::vector<std::pair<std::string, std::string>> settings;
};

// The default parameters, and "Viscous" debris at 0.8, as bench/bench_plugin.cpp draws them.
const std::vector<Look>& benchmarkLooks();

struct PassDraw {
    std::string program;  // a name dump-shader --list prints
    int draws = 1;        // times a frame
    int width = 0;        // fragments shaded per draw: width x height
    int height = 0;
    std::string rule;     // where the size comes from
    bool main = false;    // the main pass: the effect program, or the one without its off switches
};

// The input picture is taken to be the output's size, as hosts hand it over. False with a
// message when a setting names no parameter or label.
bool framePasses(const Look& look, int width, int height, std::vector<PassDraw>* passes, std::string* error);

}  // namespace orvo::gpucost
