/*
 * Reduces repeated measurements to their median, minimum and maximum from a sorted copy, and pairs
 * two runs repeat by repeat into ratios.
 */
#include "sample_stats.h"

#include <algorithm>

namespace orvo::bench {

Spread summarise(std::vector<double> values) {
    Spread s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    s.count = static_cast<int>(n);
    s.min = values.front();
    s.max = values.back();
    // An even count averages the two middle values: {1,2,4,9} gives 3.
    s.median = n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    return s;
}

std::vector<double> ratios(const std::vector<double>& numerator, const std::vector<double>& denominator) {
    std::vector<double> out;
    const size_t n = std::min(numerator.size(), denominator.size());
    for (size_t i = 0; i < n; ++i)
        if (denominator[i] > 0.0) out.push_back(numerator[i] / denominator[i]);
    return out;
}

}  // namespace orvo::bench
