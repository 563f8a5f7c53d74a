/*
 * Decides whether a video's sound can be stream-copied or must be encoded, then builds and runs
 * the ffmpeg command that joins it to the rendered pictures. chooseSoundEncoding tests, in order,
 * the codec against the container's list, the packet length against one frame, and the source's
 * span against the rendered span. The first test that fails gives the reason, and the codec stays
 * aac for mp4 or pcm_s24le for anything else. muxSound runs the arguments from muxArguments and
 * removes the output if ffmpeg fails.
 */
#include "audio_mux.h"

#include "render_error.h"
#include "render_subprocess.h"

#include <algorithm>
#include <filesystem>

namespace orvo::render {

namespace {

// Audio codecs each container takes as they are (ffprobe's names).
bool containerTakes(const std::string& container, const std::string& codec) {
    static const std::vector<std::string> mp4 = {"aac", "mp3", "alac", "ac3", "eac3"};
    static const std::vector<std::string> mov = {"aac",       "mp3",       "alac",      "ac3",       "pcm_s16le",
                                                 "pcm_s16be", "pcm_s24le", "pcm_s24be", "pcm_s32le", "pcm_s32be",
                                                 "pcm_f32le", "pcm_f32be"};
    // Any container other than "mp4" is checked against the mov list.
    const std::vector<std::string>& codecs = container == "mp4" ? mp4 : mov;
    return std::find(codecs.begin(), codecs.end(), codec) != codecs.end();
}

}  // namespace

SoundEncoding chooseSoundEncoding(const SoundSource& sound, const std::string& container, double hostStart,
                                  double seconds, double fps) {
    SoundEncoding encoding;
    encoding.codec = container == "mp4" ? "aac" : "pcm_s24le";
    // The source span the render needs. Example: offset 2, hostStart 1 and 10 seconds give 3 to
    // 13.
    const double from = sound.offset + hostStart, to = from + seconds;
    // The span may miss by half a frame: at 25 fps a source starting at 3.01 s still counts as
    // covering 3 s.
    const double slack = 0.5 / fps;
    if (!containerTakes(container, sound.codec))
        encoding.reason = "a ." + container + " file does not take " + sound.codec + " as it is";
    else if (sound.packetSeconds <= 0 || sound.packetSeconds > 1 / fps)
        encoding.reason = "its packets are longer than a frame, so a copy would not end with the pictures";
    else if (sound.begin > from + slack || sound.end < 0 || sound.end < to - slack)
        encoding.reason = "it does not cover the whole render, so it is padded with silence";
    else
        encoding.codec = "copy";
    encoding.copy = encoding.reason.empty();
    return encoding;
}

std::vector<std::string> muxArguments(const std::string& video, const OutputSound& sound, double seconds, double fps,
                                      const std::string& container, const std::string& output) {
    const SoundEncoding encoding = chooseSoundEncoding(sound.source, container, sound.hostStart, seconds, fps);
    // -ss comes before the second -i, so it seeks only the sound input. The pictures are mapped
    // from input 0 and copied, and the sound is the first audio stream of input 1.
    std::vector<std::string> args{"ffmpeg", "-v", "error", "-nostdin", "-y", "-i", video,
                                  "-ss", secondsArgument(sound.source.offset + sound.hostStart), "-i", sound.source.path,
                                  "-map", "0:v:0", "-map", "1:a:0", "-c:v", "copy"};
    if (encoding.copy) {
        // Cut at packet edges; the container's edit list starts it on the first picture.
        args.insert(args.end(), {"-c:a", "copy"});
    } else {
        // aresample puts the sound where its timestamps say (silence before a late start); apad
        // makes it as long as the pictures.
        args.insert(args.end(), {"-af", "aresample=async=1:first_pts=0,apad", "-c:a", encoding.codec});
        if (encoding.codec == "aac") args.insert(args.end(), {"-b:a", "256k"});
    }
    // -t cuts both streams to the length of the pictures. With apad, an encoded sound ends exactly
    // there.
    args.insert(args.end(), {"-t", secondsArgument(seconds)});
    if (container == "mp4") args.insert(args.end(), {"-movflags", "+faststart"});
    args.insert(args.end(), {"-f", container, output});
    return args;
}

void muxSound(const std::string& video, const OutputSound& sound, double seconds, double fps,
              const std::string& container, const std::string& output) {
    Subprocess muxer;
    std::string error;
    // It writes nothing to the pipe: finish() closes it and waits for the file to be written.
    const bool ok = muxer.start(muxArguments(video, sound, seconds, fps, container, output),
                                Subprocess::Direction::ReadItsOutput, &error) &&
                    muxer.finish(&error, 5);
    if (!ok) {
        // The removal error is ignored so that the failure reported is ffmpeg's.
        std::error_code ignoredError;
        std::filesystem::remove(output, ignoredError);
        renderFailure("ffmpeg could not add the sound of " + sound.source.path + ":\n" + error);
    }
}

}  // namespace orvo::render
