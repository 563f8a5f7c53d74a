// Median and spread of a few repeated measurements, and ratios taken repeat by repeat so that a
// noisy machine slows both sides of a ratio alike.
#pragma once

#include <vector>

namespace orvo::bench {

struct Spread {
    double median = 0.0;
    double min = 0.0;
    double max = 0.0;
    int count = 0;
};

Spread summarise(std::vector<double> values);
// numerator[i] / denominator[i] for every i both have.
std::vector<double> ratios(const std::vector<double>& numerator, const std::vector<double>& denominator);

}  // namespace orvo::bench
