/*
 * Computes a loudness value for each output frame. rmsDbfs gives the mean-square level of a span
 * in decibels, loudnessLevel maps that linearly onto 0..1, and frameLoudness cuts the samples into
 * frame spans and smooths the mapped values, moving up at the attack rate and down at the release
 * rate.
 */
#include "audio_loudness.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvo::render {

double rmsDbfs(const float* samples, std::size_t count) {
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    if (count == 0 || sum <= 0) return -std::numeric_limits<double>::infinity();
    // 10·log10 of the mean square equals 20·log10 of the RMS.
    return 10.0 * std::log10(sum / static_cast<double>(count));
}

double loudnessLevel(double dbfs) {
    if (std::isnan(dbfs)) return 0;
    // Example: -24 dBFS gives (-24 + 48) / 48 = 0.5. Minus infinity clamps to 0.
    return std::clamp((dbfs - kQuietestDbfs) / -kQuietestDbfs, 0.0, 1.0);
}

std::vector<float> frameLoudness(const std::vector<float>& samples, int sampleRate, double fps, int frames,
                                 const LoudnessSmoothing& smoothing) {
    const double samplesPerFrame = sampleRate / fps;
    if (frames <= 0) frames = static_cast<int>(std::ceil(static_cast<double>(samples.size()) / samplesPerFrame));
    // One-pole smoothing per frame step: the share of the way to the target covered in 1 / fps.
    auto step = [&](double timeConstant) { return timeConstant > 0 ? 1.0 - std::exp(-1.0 / (fps * timeConstant)) : 1.0; };
    const double attack = step(smoothing.attackSeconds), release = step(smoothing.releaseSeconds);
    std::vector<float> levels(static_cast<std::size_t>(std::max(frames, 0)));
    double level = 0;
    for (int k = 0; k < frames; ++k) {
        // Both frame edges are rounded from k·samplesPerFrame, so neighbouring spans share an edge
        // with no gap or overlap. Frames past the end get first = last, and an empty span reads as
        // silence.
        const auto first = std::min(samples.size(), static_cast<std::size_t>(std::llround(k * samplesPerFrame)));
        const auto last = std::min(samples.size(), static_cast<std::size_t>(std::llround((k + 1) * samplesPerFrame)));
        const double target = loudnessLevel(rmsDbfs(samples.data() + first, last - first));
        level = k == 0 ? target : level + (target - level) * (target > level ? attack : release);
        levels[static_cast<std::size_t>(k)] = static_cast<float>(level);
    }
    return levels;
}

}  // namespace orvo::render
