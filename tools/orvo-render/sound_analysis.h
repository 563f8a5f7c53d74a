// What the animation reads from the sound: its loudness per output frame, its onsets and its
// tempo, all in output time (0 at the first rendered frame).
#pragma once

#include "audio_loudness.h"
#include "audio_rhythm.h"
#include "audio_source.h"

#include <vector>

namespace orvo::render {

struct SoundAnalysis {
    std::vector<float> loudness;  // per output frame, 0 .. 1 (see audio_loudness.h)
    std::vector<double> onsets;   // seconds of output time, rising
    Tempo tempo;                  // firstBeat in seconds of output time
};

struct SoundNeeds {
    bool loudness = false;
    bool onsets = false;
    bool tempo = false;
    bool any() const { return loudness || onsets || tempo; }
};

// Decodes the sound from host time hostStart (frames of 1 / fps; frames 0: to the sound's end)
// and analyses what is needed. Throws ToolError (bad input) when it cannot be decoded.
SoundAnalysis analyseSound(const SoundSource& sound, double hostStart, double fps, int frames, const SoundNeeds& needs,
                           const LoudnessSmoothing& smoothing);

}  // namespace orvo::render
