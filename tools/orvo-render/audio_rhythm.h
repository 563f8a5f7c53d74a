// Onsets and tempo of the sound, found by aubio: the onsets drive --onset, the tempo --bpm auto.
#pragma once

#include <vector>

namespace orvo::render {

// Seconds from the first sample (mono, at sampleRate) of every onset aubio finds, rising.
std::vector<double> detectOnsets(const std::vector<float>& samples, int sampleRate);

struct Tempo {
    double bpm = 0;        // 0: no steady beat found
    double firstBeat = 0;  // seconds from the first sample
    int beats = 0;         // beats found
};

// The tempo of the whole sound. aubio's beat tracker gives it to within its step of about 12 ms
// a beat (about 1.5 % at 120 BPM); it is then refined, with the bar's place, as the grid of
// evenly spaced beats within 3 % of it that lands on the most onset strength (aubio's spectral
// flux) over the whole sound. No tempo when the tracker finds fewer than four beats or when fewer
// than a quarter of the grid's beats land on a clear onset.
Tempo detectTempo(const std::vector<float>& samples, int sampleRate);

}  // namespace orvo::render
