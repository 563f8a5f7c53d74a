// The sound of a render: which file it comes from, where host time 0 lies in it, and what ffprobe
// says of its first audio stream. The sound is decoded with ffmpeg, as the pictures are.
#pragma once

#include <string>
#include <vector>

namespace orvo::render {

struct SoundSource {
    std::string path;  // empty: no sound
    // Seconds into the file at host time 0, counted from the file's start as ffmpeg's -ss counts
    // them. The input's own sound: where its video starts; a separate sound file: 0.
    double offset = 0;
    std::string codec;         // ffprobe's name of the audio codec ("aac", "pcm_s16le"...)
    double begin = 0;          // the audio stream's first sample, counted as offset is
    double end = -1;           // where it ends; below 0 when the file does not say
    double packetSeconds = 0;  // the longest of its first packets: a copy is cut at packet edges

    bool present() const { return !path.empty(); }
};

// Probes the first audio stream of path. alignToVideo: host time 0 is where the file's video
// starts (the input's own sound), else where the file starts. False when the file has no sound;
// *error says why when the file cannot be read at all.
bool probeSound(const std::string& path, bool alignToVideo, SoundSource* sound, std::string* error);

// The sound as mono floats at sampleRate, from host time `from` for `seconds` (0: to its end).
// Silence stands where the stream has no sound (before it begins, in gaps). Throws ToolError
// (bad input) with ffmpeg's last line when it cannot be decoded.
std::vector<float> decodeSound(const SoundSource& sound, double from, double seconds, int sampleRate);

// Seconds as ffmpeg's options take them: fixed point, to the microsecond.
std::string secondsArgument(double seconds);

}  // namespace orvo::render
