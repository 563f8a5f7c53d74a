/*
 * Finds onsets and a steady tempo in mono samples using aubio. detectOnsets runs aubio's onset
 * detector hop by hop and keeps times that only increase. detectTempo first runs aubio's beat
 * tracker for a rough tempo and a beat count. It then records a spectral-flux strength for each
 * hop and searches beat grids whose period is within 3% of the rough one and whose first beat
 * falls anywhere within one period. It accepts the grid with the highest mean strength only if
 * enough of its beats land on clear onsets; otherwise it returns a default Tempo.
 */
#include "audio_rhythm.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace orvo::render {

namespace {

constexpr uint_t kWindow = 1024;  // samples analysed at once
constexpr uint_t kHop = 256;      // samples between onset analyses: about 6 ms at 44.1 kHz; the
                                  // beat tracker takes twice as many

struct FvecDeleter {
    // These deleters let unique_ptr free each aubio object with aubio's own delete function on
    // every return path.
    void operator()(fvec_t* v) const { del_fvec(v); }
};
struct OnsetDeleter {
    void operator()(aubio_onset_t* o) const { del_aubio_onset(o); }
};
struct TempoDeleter {
    void operator()(aubio_tempo_t* t) const { del_aubio_tempo(t); }
};
using Fvec = std::unique_ptr<fvec_t, FvecDeleter>;

// Feeds the samples hop by hop (the last hop padded with silence) and calls found(seconds) for
// every hop the detector marks.
template <typename Detector, typename Run, typename Last, typename Found>
void scan(Detector* detector, const std::vector<float>& samples, uint_t hopSize, Run run, Last last, Found found) {
    Fvec hop(new_fvec(hopSize)), out(new_fvec(2));
    for (std::size_t at = 0; at < samples.size(); at += hopSize) {
        // Example: 1000 samples in hops of 256 make four hops, and the last holds 232 samples
        // followed by 24 zeros.
        for (uint_t i = 0; i < hopSize; ++i) hop->data[i] = at + i < samples.size() ? samples[at + i] : 0.0f;
        run(detector, hop.get(), out.get());
        if (out->data[0] != 0) found(static_cast<double>(last(detector)));
    }
}

}  // namespace

std::vector<double> detectOnsets(const std::vector<float>& samples, int sampleRate) {
    std::vector<double> onsets;
    std::unique_ptr<aubio_onset_t, OnsetDeleter> onset(
        new_aubio_onset("default", kWindow, kHop, static_cast<uint_t>(sampleRate)));
    if (!onset || samples.empty()) return onsets;
    scan(onset.get(), samples, kHop, aubio_onset_do, aubio_onset_get_last_s, [&](double seconds) {
        // Times that do not increase are dropped, and a negative first time is stored as 0.
        if (onsets.empty() || seconds > onsets.back()) onsets.push_back(std::max(0.0, seconds));
    });
    return onsets;
}

Tempo detectTempo(const std::vector<float>& samples, int sampleRate) {
    Tempo tempo;
    const auto rate = static_cast<uint_t>(sampleRate);
    std::unique_ptr<aubio_tempo_t, TempoDeleter> tracker(new_aubio_tempo("default", kWindow, kHop * 2, rate));
    std::unique_ptr<aubio_onset_t, OnsetDeleter> flux(new_aubio_onset("specflux", kWindow, kHop, rate));
    if (!tracker || !flux || samples.empty()) return tempo;
    scan(tracker.get(), samples, kHop * 2, aubio_tempo_do, aubio_tempo_get_last_s, [&](double) { ++tempo.beats; });
    const double roughBpm = aubio_tempo_get_bpm(tracker.get());
    // With fewer than four beats, or a rough tempo that is not positive (NaN included), the
    // default Tempo is returned.
    if (tempo.beats < 4 || !(roughBpm > 0)) return tempo;

    // Onset strength per hop of kHop samples.
    std::vector<double> strength;
    scan(flux.get(), samples, kHop,
         [&](aubio_onset_t* o, fvec_t* in, fvec_t* out) {
             aubio_onset_do(o, in, out);
             const double d = aubio_onset_get_descriptor(o);
             // Non-finite descriptors are stored as 0 so the average below stays finite.
             strength.push_back(std::isfinite(d) ? d : 0.0);
         },
         aubio_onset_get_last_s, [](double) {});
    const double hopSeconds = static_cast<double>(kHop) / sampleRate;
    auto strengthAt = [&](double seconds) {
        const double x = seconds / hopSeconds;
        // Linear interpolation between hops. Example: at 44.1 kHz a hop is about 5.8 ms, so t =
        // 8.7 ms gives x ≈ 1.5, halfway between strength[1] and strength[2]. Times outside the
        // recorded hops, and NaN, give 0.
        if (!(x >= 0) || x + 1 >= static_cast<double>(strength.size())) return 0.0;
        const auto i = static_cast<std::size_t>(x);
        const double f = x - static_cast<double>(i);
        return strength[i] * (1 - f) + strength[i + 1] * f;
    };
    const double lastSecond = static_cast<double>(strength.size() - 1) * hopSeconds;
    auto gridScore = [&](double period, double first) {
        double sum = 0;
        int count = 0;
        for (double t = first; t < lastSecond; t += period, ++count) sum += strengthAt(t);
        // The mean, not the sum, so a shorter period is not favoured just for having more grid
        // points.
        return count > 0 ? sum / count : 0.0;
    };

    const double rough = 60.0 / roughBpm;
    double bestScore = -1, bestPeriod = rough, bestFirst = 0;
    // Example: at a rough 120 bpm (0.5 s), periods run from 0.485 to 0.515 s in steps of 0.25 ms,
    // about 121 of them. Each is tried with first-beat offsets half a hop apart.
    for (double period = rough * 0.97; period <= rough * 1.03; period += rough * 0.0005) {
        for (double first = 0; first < period; first += hopSeconds / 2) {
            const double score = gridScore(period, first);
            // The strict comparison keeps the earliest grid found among equal scores.
            if (score > bestScore) bestScore = score, bestPeriod = period, bestFirst = first;
        }
    }
    // A steady beat: at least a quarter of the grid's beats (and four) land on a clear onset, one
    // with more than twice the average strength. A single burst or a steady tone has none.
    double average = 0;
    for (double d : strength) average += d;
    average /= static_cast<double>(strength.size());
    int beats = 0, clear = 0;
    for (double t = bestFirst; t < lastSecond; t += bestPeriod, ++beats)
        clear += std::max({strengthAt(t - hopSeconds), strengthAt(t), strengthAt(t + hopSeconds)}) > 2 * average;
    // Example: a 40-beat grid needs at least 10 clear beats.
    if (clear < 4 || clear * 4 < beats) return tempo;
    tempo.bpm = 60.0 / bestPeriod;
    tempo.firstBeat = bestFirst;
    return tempo;
}

}  // namespace orvo::render
