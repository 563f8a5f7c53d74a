/*
 * Decodes only the part of the sound the requested measures need, at a fixed 44100 samples a
 * second, and passes those samples to the tempo, loudness and onset detectors.
 */
#include "sound_analysis.h"

#include <algorithm>
#include <cmath>

namespace orvo::render {

namespace {

constexpr int kAnalysisRate = 44100;

}  // namespace

SoundAnalysis analyseSound(const SoundSource& sound, double hostStart, double fps, int frames, const SoundNeeds& needs,
                           const LoudnessSmoothing& smoothing) {
    SoundAnalysis analysis;
    if (!needs.any() || !sound.present()) return analysis;
    // The tempo is the whole track's, found from its start; the rest only needs the rendered span.
    const bool whole = needs.tempo;
    std::vector<float> samples = decodeSound(sound, whole ? 0 : hostStart, whole || frames <= 0 ? 0 : frames / fps,
                                             kAnalysisRate);
    if (whole) {
        analysis.tempo = detectTempo(samples, kAnalysisRate);
        // The tempo was found in host time from the track's start, so firstBeat and the samples
        // shift to output time. For example, hostStart 2 drops 88200 samples, and a skip past the
        // end removes them all.
        analysis.tempo.firstBeat -= hostStart;
        const auto skip = std::min(samples.size(), static_cast<std::size_t>(std::llround(hostStart * kAnalysisRate)));
        samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(skip));
    }
    if (needs.loudness) analysis.loudness = frameLoudness(samples, kAnalysisRate, fps, frames, smoothing);
    if (needs.onsets) analysis.onsets = detectOnsets(samples, kAnalysisRate);
    return analysis;
}

}  // namespace orvo::render
