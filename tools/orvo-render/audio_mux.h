// The sound of a video output: added to the finished pictures by a second ffmpeg run, cut to the
// rendered span of host time and padded with silence where the sound is shorter. It is copied
// untouched where the container takes its codec and a copy ends within a frame of the pictures,
// else encoded: AAC for .mp4, 24-bit PCM for .mov.
#pragma once

#include "audio_source.h"

#include <string>
#include <vector>

namespace orvo::render {

// The sound a video output carries: source.present() false for none.
struct OutputSound {
    SoundSource source;
    double hostStart = 0;  // host time of the first rendered frame
};

struct SoundEncoding {
    bool copy = false;
    std::string codec;  // "copy", "aac" or "pcm_s24le"
    std::string reason; // why it is not copied (empty when it is)
};

// Chooses how the sound goes into the container ("mp4" or "mov") for seconds of pictures at fps.
SoundEncoding chooseSoundEncoding(const SoundSource& sound, const std::string& container, double hostStart,
                                  double seconds, double fps);

// The ffmpeg command that writes `output` from the pictures of `video` and the sound.
std::vector<std::string> muxArguments(const std::string& video, const OutputSound& sound, double seconds, double fps,
                                      const std::string& container, const std::string& output);

// Runs it. Throws ToolError (render failure) with ffmpeg's last lines when it fails; `output` is
// then removed.
void muxSound(const std::string& video, const OutputSound& sound, double seconds, double fps,
              const std::string& container, const std::string& output);

}  // namespace orvo::render
