/*
 * Drives ffmpeg and ffprobe through runProgram to make test media from lavfi sources and to
 * measure what comes out. The three makers build filter expressions, with the tone shared by
 * sounds and clips, and hand them to run, which reports success by exit code and passes back
 * stderr. probeStreams parses ffprobe's compact output into facts about the first video stream and
 * the first audio stream. burstTime and peakBetween decode the sound to a temporary mono 48 kHz
 * float file beside the input, read it back, delete it, and scan the samples.
 */
#include "generated_media.h"

#include "renderer_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace orvo::test {

namespace fs = std::filesystem;

namespace {

std::string number(double value) {
    char text[32];
    // Keeps six significant digits, so 0.2 becomes "0.2" and 1/3 becomes "0.333333".
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

std::string toneExpression(double seconds, double burstAt, int sampleRate) {
    const std::string tone = "0.05*sin(2*PI*440*t)";
    // With burstAt 1 the expression is "if(between(t,1,1.2),0.9*sin(2*PI*1000*t),tone)", and
    // between includes both ends.
    std::string expression = burstAt < 0 ? tone
                                         : "if(between(t," + number(burstAt) + "," + number(burstAt + kBurstSeconds) +
                                               "),0.9*sin(2*PI*1000*t)," + tone + ")";
    return "aevalsrc='" + expression + "':s=" + std::to_string(sampleRate) + ":d=" + number(seconds);
}

bool run(const std::vector<std::string>& args, const fs::path& output, std::string* error) {
    // The program runs in the output's directory, and its stderr is always copied to *error.
    const ProcessResult made = runProgram("ffmpeg", args, output.parent_path());
    *error = made.err;
    return made.exitCode == 0;
}

}  // namespace

bool makeSound(const fs::path& path, double seconds, double burstAt, int sampleRate, std::string* error) {
    return run({"-v", "error", "-y", "-f", "lavfi", "-i", toneExpression(seconds, burstAt, sampleRate), path.string()},
               path, error);
}

bool makeClip(const fs::path& path, double seconds, double fps, std::optional<double> burstAt,
              const std::vector<std::string>& codecArgs, std::string* error) {
    // The disc's centre moves along X = 8 + 20T at Y = 18 with radius 10; alpha is 255 inside and
    // 0 outside. The escaped commas stay inside the geq expression instead of separating filters.
    const std::string video = "nullsrc=s=64x36:r=" + number(fps) + ":d=" + number(seconds) +
                              ",format=rgba,geq=r=230:g=200:b=160:a='255*lt(hypot(X-8-20*T\\,Y-18)\\,10)'";
    std::vector<std::string> args{"-v", "error", "-y", "-f", "lavfi", "-i", video};
    // The second lavfi input supplies the audio; the maps take video from input 0 and audio from
    // input 1.
    if (burstAt)
        args.insert(args.end(), {"-f", "lavfi", "-i", toneExpression(seconds, *burstAt, 48000), "-map", "0:v", "-map", "1:a"});
    // Codec options come after all inputs and before the path, so ffmpeg applies them to the
    // output.
    args.insert(args.end(), codecArgs.begin(), codecArgs.end());
    args.push_back(path.string());
    return run(args, path, error);
}

bool makeClickTrack(const fs::path& path, double seconds, double bpm, std::string* error) {
    const std::string period = number(60.0 / bpm);
    // A click sounds while the phase mod(t − 0.25 + period, period) is below 0.02 and t ≥ 0.25,
    // decaying with exp(−200·phase). At 120 bpm the period is 0.5, so 20 ms clicks start at 0.25,
    // 0.75, 1.25 s.
    const std::string expression = "aevalsrc='if(lt(mod(t-0.25+" + period + "\\," + period +
                                   ")\\,0.02)*gte(t\\,0.25)\\,0.8*sin(2*PI*1500*t)*exp(-200*mod(t-0.25+" + period +
                                   "\\," + period + "))\\,0)':s=44100:d=" + number(seconds);
    return run({"-v", "error", "-y", "-f", "lavfi", "-i", expression, path.string()}, path, error);
}

StreamFacts probeStreams(const fs::path& path) {
    const ProcessResult probe = runProgram("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type,codec_name,duration",
                                                       "-of", "compact=p=0", path.string()},
                                           path.parent_path());
    StreamFacts facts;
    std::istringstream lines(probe.out);
    for (std::string line; std::getline(lines, line);) {
        // One stream a line: key=value|key=value...
        std::map<std::string, std::string> fields;
        std::istringstream pairs(line);
        for (std::string pair; std::getline(pairs, pair, '|');) {
            const size_t eq = pair.find('=');
            if (eq != std::string::npos) fields[pair.substr(0, eq)] = pair.substr(eq + 1);
        }
        const std::string duration = fields["duration"];
        // Empty or "N/A" durations become −1, the same value StreamFacts holds when a stream is
        // absent.
        const double seconds = duration.empty() || duration == "N/A" ? -1 : std::atof(duration.c_str());
        // Only the first stream of each type is recorded; any later ones are ignored.
        if (fields["codec_type"] == "video" && !facts.hasVideo) {
            facts.hasVideo = true;
            facts.videoSeconds = seconds;
        }
        if (fields["codec_type"] == "audio" && !facts.hasAudio) {
            facts.hasAudio = true;
            facts.audioSeconds = seconds;
            facts.audioCodec = fields["codec_name"];
        }
    }
    return facts;
}

namespace {

// The file's sound decoded to mono floats at 48 kHz; empty when it has none.
std::vector<float> decodedSound(const fs::path& path) {
    const fs::path raw = path.string() + ".f32";
    const ProcessResult decoded = runProgram("ffmpeg", {"-v", "error", "-y", "-i", path.string(), "-map", "0:a:0", "-ac", "1",
                                                        "-ar", "48000", "-f", "f32le", raw.string()},
                                             path.parent_path());
    std::vector<float> samples;
    if (decoded.exitCode == 0) {
        const std::string bytes = readWholeFile(raw);
        // Integer division drops any trailing bytes that do not make up a whole float.
        samples.resize(bytes.size() / sizeof(float));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    }
    // The temporary file is removed whether or not decoding succeeded.
    fs::remove(raw);
    return samples;
}

}  // namespace

double burstTime(const fs::path& path) {
    const std::vector<float> samples = decodedSound(path);
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::fabs(samples[i]) > 0.5f) return static_cast<double>(i) / 48000;
    return -1;
}

double peakBetween(const fs::path& path, double from, double to) {
    const std::vector<float> samples = decodedSound(path);
    double peak = 0;
    // Scans indices from floor(from × 48000) up to, but not including, floor(to × 48000), capped
    // at the sample count; an empty range gives 0.
    for (size_t i = static_cast<size_t>(from * 48000); i < samples.size() && i < static_cast<size_t>(to * 48000); ++i)
        peak = std::max(peak, static_cast<double>(std::fabs(samples[i])));
    return peak;
}

}  // namespace orvo::test
