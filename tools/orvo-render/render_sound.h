// Where a run's sound comes from, checked before any frame is rendered: --audio's file, else the
// input's own sound when it is a video that has one, else none.
#pragma once

#include "audio_source.h"
#include "render_options.h"
#include "sound_analysis.h"

#include <string>

namespace orvo::render {

// Throws ToolError (bad input) when --audio names a missing file, one that cannot be read, or
// one without sound. nativeFps: the input video's own rate (0 for none); a different --fps
// retimes its pictures but not its sound, which gets a warning.
SoundSource chooseSound(const Options& options, double fps, double nativeFps);

// Throws ToolError (bad input) when something needs the sound and there is none.
void requireSound(const Options& options, const SoundSource& sound, const SoundNeeds& needs);

// The beat info the plugin gets: --bpm, or the sound's tempo for --bpm auto (bad input when the
// sound has no steady beat). beatOrigin: host time of a bar's first beat.
struct BeatInfo {
    double bpm = 120;
    double beatOrigin = 0;
};
BeatInfo chooseBeatInfo(const Options& options, const SoundAnalysis& analysis, double hostStart);

// For --list-params: the sound, the beat info and the onsets found.
std::string describeSound(const Options& options, const SoundSource& sound, const SoundAnalysis& analysis,
                          const SoundNeeds& needs, const BeatInfo& beat);

}  // namespace orvo::render
