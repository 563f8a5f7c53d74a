// How loud the sound is at each output frame, for --audio-drive: the RMS level over the frame's
// span in dBFS, -48 .. 0 dBFS mapped to 0 .. 1, then smoothed with an attack and a release.
#pragma once

#include <cstddef>
#include <vector>

namespace orvo::render {

constexpr double kQuietestDbfs = -48;  // maps to 0; 0 dBFS maps to 1

struct LoudnessSmoothing {
    double attackSeconds = 0.02;   // time constant while the level rises
    double releaseSeconds = 0.25;  // time constant while it falls
};

// The RMS level of count samples in dBFS, where a full-scale square wave is 0 dBFS (a full-scale
// sine about -3). Minus infinity for silence or no samples.
double rmsDbfs(const float* samples, std::size_t count);

// dBFS mapped to 0 .. 1: -48 and below give 0, 0 and above give 1.
double loudnessLevel(double dbfs);

// One level per output frame: frame k spans [k / fps, (k + 1) / fps) of the samples (mono, at
// sampleRate, the first one at frame 0's start). Frames past the samples are silent. frames 0:
// as many frames as the samples cover. Each level moves towards its frame's target with the
// attack or release time constant; the first frame starts at its target.
std::vector<float> frameLoudness(const std::vector<float>& samples, int sampleRate, double fps, int frames,
                                 const LoudnessSmoothing& smoothing);

}  // namespace orvo::render
