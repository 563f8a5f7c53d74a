/*
 * Asks ffprobe about a file's first audio and video streams, turns the answers into a SoundSource
 * counted from the file's start, and decodes that sound through ffmpeg into mono floats.
 * decodeSound reads only the path and offset that probeSound filled in. A failed probe returns
 * false with a message, while a failed decode throws through badInput.
 */
#include "audio_source.h"

#include "render_error.h"
#include "render_subprocess.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orvo::render {

namespace {

using json = nlohmann::json;

// ffprobe writes numbers as strings ("0.000000") and leaves out what it does not know.
double number(const json& object, const char* key, double fallback) {
    // Gives the fallback when the key is missing, holds neither a number nor a string, or holds
    // text with anything after the number (for example "12abc") or a value that is not finite.
    const auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (it->is_number()) return it->get<double>();
    if (!it->is_string()) return fallback;
    const std::string text = it->get<std::string>();
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && std::isfinite(value) ? value : fallback;
}

bool probeJson(const std::vector<std::string>& args, json* result, std::string* error) {
    std::string output;
    if (!runForOutput(args, &output, error)) return false;
    *result = json::parse(output, nullptr, false);
    if (result->is_discarded()) {
        *error = "ffprobe gave no readable answer";
        return false;
    }
    return true;
}

}  // namespace

std::string secondsArgument(double seconds) {
    char text[32];
    // For example, 1.5 becomes "1.500000".
    std::snprintf(text, sizeof text, "%.6f", seconds);
    return text;
}

bool probeSound(const std::string& path, bool alignToVideo, SoundSource* sound, std::string* error) {
    json probe;
    if (!probeJson({"ffprobe", "-v", "error", "-of", "json", "-show_entries",
                    "format=start_time:stream=codec_type,codec_name,start_time,duration", path},
                   &probe, error))
        return false;
    const json format = probe.value("format", json::object());
    // Start times are taken relative to the format's start_time, so offset and begin count from
    // the file's start as -ss does; a missing start_time counts as 0.
    const double fileStart = number(format, "start_time", 0);
    const json streams = probe.value("streams", json::array());
    const json* audio = nullptr;
    const json* video = nullptr;
    for (const json& stream : streams) {
        const std::string type = stream.value("codec_type", "");
        // Only the first stream of each type is kept.
        if (type == "audio" && !audio) audio = &stream;
        if (type == "video" && !video) video = &stream;
    }
    if (!audio) {
        // An empty error with false means the file has no sound, not that it could not be read.
        error->clear();
        return false;
    }
    SoundSource found;
    found.path = path;
    // With the file starting at 1.4 s and its video at 1.5 s, offset is 0.1; video that starts
    // before the file clamps to 0.
    found.offset = alignToVideo && video ? std::max(0.0, number(*video, "start_time", fileStart) - fileStart) : 0;
    found.codec = audio->value("codec_name", "");
    found.begin = number(*audio, "start_time", fileStart) - fileStart;
    const double duration = number(*audio, "duration", -1);
    found.end = duration >= 0 ? found.begin + duration : -1;

    // A copy keeps whole packets, so its end can overshoot by up to one of them.
    json packets;
    // This probe reads only the first 16 packets; if it fails, packetSeconds stays 0.
    std::string ignored;
    if (probeJson({"ffprobe", "-v", "error", "-of", "json", "-select_streams", "a:0", "-read_intervals", "%+#16",
                   "-show_entries", "packet=duration_time", path},
                  &packets, &ignored))
        for (const json& packet : packets.value("packets", json::array()))  // the copy lives through the loop
            found.packetSeconds = std::max(found.packetSeconds, number(packet, "duration_time", 0));
    *sound = found;
    return true;
}

std::vector<float> decodeSound(const SoundSource& sound, double from, double seconds, int sampleRate) {
    std::vector<std::string> args{"ffmpeg", "-v", "error", "-nostdin", "-ss", secondsArgument(sound.offset + from),
                                  "-i", sound.path, "-map", "0:a:0"};
    // With seconds at 0 or below, no -t is passed, so ffmpeg decodes to the end.
    if (seconds > 0) args.insert(args.end(), {"-t", secondsArgument(seconds)});
    // aresample puts each sample where its timestamp says: silence before a late start and in gaps.
    args.insert(args.end(), {"-af", "aresample=async=1:first_pts=0", "-ac", "1", "-ar", std::to_string(sampleRate),
                             "-f", "f32le", "-"});
    Subprocess decoder;
    std::string error;
    if (!decoder.start(args, Subprocess::Direction::ReadItsOutput, &error)) badInput(sound.path + ": " + error);
    std::vector<float> samples;
    std::vector<float> block(65536);
    for (;;) {
        const std::size_t bytes = decoder.readUpTo(block.data(), block.size() * sizeof(float));
        samples.insert(samples.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(bytes / sizeof(float)));
        // A short read ends the loop, and bytes that do not make a whole float are dropped.
        if (bytes < block.size() * sizeof(float)) break;
    }
    if (!decoder.finish(&error)) badInput(sound.path + ": cannot decode its sound (" + error + ")");
    return samples;
}

}  // namespace orvo::render
