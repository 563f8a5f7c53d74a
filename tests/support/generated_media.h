// Clips and sounds made by ffmpeg's lavfi sources for the renderer's tests, and what the tests
// measure in the renderer's outputs: stream durations and where a loud burst lands.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvo::test {

// Length of the burst in the generated sounds; the rest is a quiet tone.
constexpr double kBurstSeconds = 0.2;

// A quiet 440 Hz tone (peak 0.05) with a loud 1 kHz burst (peak 0.9) from burstAt for 0.2 s,
// seconds long, written to path (the codec follows the extension: .wav PCM, .m4a AAC). A burstAt
// below 0 gives the tone alone. True when ffmpeg made it; *error holds its message otherwise.
bool makeSound(const std::filesystem::path& path, double seconds, double burstAt, int sampleRate, std::string* error);

// A clip of a light disc with alpha moving across a transparent 64x36 picture at fps, with the
// tone and its burst at 48 kHz under it (none when burstAt is empty). codecArgs are ffmpeg's
// output options (like {"-c:v", "png", "-c:a", "aac"}).
bool makeClip(const std::filesystem::path& path, double seconds, double fps, std::optional<double> burstAt,
              const std::vector<std::string>& codecArgs, std::string* error);

// Clicks at the given tempo for seconds, the first at 0.25 s.
bool makeClickTrack(const std::filesystem::path& path, double seconds, double bpm, std::string* error);

struct StreamFacts {
    bool hasVideo = false, hasAudio = false;
    double videoSeconds = -1, audioSeconds = -1;  // the container's durations
    std::string audioCodec;
};
StreamFacts probeStreams(const std::filesystem::path& path);

// Seconds from the start of the file's decoded sound to the first sample louder than half of full
// scale; below 0 when there is none.
double burstTime(const std::filesystem::path& path);

// The loudest sample (absolute, full scale 1) of the file's decoded sound over [from, to) seconds.
double peakBetween(const std::filesystem::path& path, double from, double to);

}  // namespace orvo::test
