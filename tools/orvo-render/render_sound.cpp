/*
 * Chooses where a render's sound comes from and turns the sound options into beat information and
 * a text summary. chooseSound prefers an --audio file, otherwise probes a video input, and returns
 * an empty source when neither has sound; requireSound then rejects options that need sound when
 * none was found; chooseBeatInfo and describeSound use the result of analysing that sound.
 */
#include "render_sound.h"

#include "render_error.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace orvo::render {

namespace {

namespace fs = std::filesystem;

// A video file named as the input (not the demo, an image, a sequence or a camera).
bool inputIsVideoFile(const std::string& input) {
    // An empty input is the demo, a '%' marks an image sequence, and a "/dev/video" prefix is a
    // camera.
    if (input.empty() || input.find('%') != std::string::npos || input.rfind("/dev/video", 0) == 0) return false;
    std::string ext = fs::path(input).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Any extension other than ".png" counts as a video: "clip.mkv" is, "still.PNG" is not.
    return ext != ".png";
}

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

}  // namespace

SoundSource chooseSound(const Options& options, double fps, double nativeFps) {
    SoundSource sound;
    std::string error;
    if (!options.audio.empty()) {
        std::error_code ignored;
        if (!fs::exists(options.audio, ignored)) badInput("--audio: " + options.audio + " does not exist");
        if (fs::is_directory(options.audio, ignored)) badInput("--audio: " + options.audio + " is a folder, not a sound file");
        // An empty error means the file was read but has no sound, so the message differs from an
        // unreadable file.
        if (!probeSound(options.audio, false, &sound, &error))
            badInput("--audio: " + options.audio +
                     (error.empty() ? " has no sound" : " is not a readable sound file (" + error + ")"));
        return sound;
    }
    // An input without a probed sound yields an empty source rather than an error; requireSound
    // decides later whether that matters.
    if (!inputIsVideoFile(options.input) || !probeSound(options.input, true, &sound, &error)) return {};
    // The tolerance is 0.1% of the native rate: 30 against 29.97 differs by 0.03, above 0.02997,
    // and warns; with --no-audio no warning is printed.
    if (nativeFps > 0 && std::fabs(fps - nativeFps) > nativeFps * 1e-3 && !options.noAudio)
        std::fprintf(stderr,
                     "orvo-render: warning: --fps %g plays the input's %g fps pictures at another speed; its sound "
                     "keeps its own and will drift from them\n",
                     fps, nativeFps);
    // The sound is returned even with --no-audio; describeSound then reports it as left out of the
    // output.
    return sound;
}

void requireSound(const Options& options, const SoundSource& sound, const SoundNeeds& needs) {
    if (!needs.any() || sound.present()) return;
    // Only one option is named, in the order loudness drive, onsets, then --bpm auto.
    const std::string what = needs.loudness ? "--audio-drive" : needs.onsets ? "--onset" : "--bpm auto";
    const std::string input = options.input.empty() ? "the built-in demo" : options.input;
    badInput(what + " needs sound, and " + input + " has none: give a sound file with --audio FILE");
}

BeatInfo chooseBeatInfo(const Options& options, const SoundAnalysis& analysis, double hostStart) {
    BeatInfo beat;
    beat.bpm = options.bpm;
    if (!options.bpmAuto) return beat;
    // A tempo of 0 or less means the analysis found no steady beat; the message gives the beat
    // count found.
    if (analysis.tempo.bpm <= 0)
        badInput("--bpm auto: no steady beat found in the sound (" + std::to_string(analysis.tempo.beats) +
                 " beats); give the tempo as --bpm B");
    beat.bpm = analysis.tempo.bpm;
    // The first beat is moved into host time: a render starting at host time 10 with a first beat
    // at 0.42 s puts the bar start at 10.42.
    beat.beatOrigin = hostStart + analysis.tempo.firstBeat;
    return beat;
}

std::string describeSound(const Options& options, const SoundSource& sound, const SoundAnalysis& analysis,
                          const SoundNeeds& needs, const BeatInfo& beat) {
    std::string text = "Sound: " + (sound.present() ? sound.path + " (" + sound.codec + ")" : std::string("none"));
    if (sound.present() && options.noAudio) text += ", left out of the output (--no-audio)";
    text += "\nBeat info: " + format("%.2f", beat.bpm) + " BPM, 4 beats to the bar";
    if (options.bpmAuto)
        text += ", from the sound (" + std::to_string(analysis.tempo.beats) + " beats found; a bar starts at " +
                format("%.3f", beat.beatOrigin) + " s of host time)";
    text += "\n";
    if (needs.onsets) {
        text += "Onsets: " + std::to_string(analysis.onsets.size()) + " found";
        // At most 12 onset times are listed; more are shown as "...".
        for (std::size_t i = 0; i < analysis.onsets.size() && i < 12; ++i)
            text += (i == 0 ? ": " : ", ") + format("%.3f", analysis.onsets[i]) + " s";
        if (analysis.onsets.size() > 12) text += ", ...";
        text += "\n";
    }
    return text;
}

}  // namespace orvo::render
