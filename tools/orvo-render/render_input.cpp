/*
 * Turns the command-line input into a FrameSource: the demo clip, one still PNG, a numbered PNG
 * sequence, or a video or V4L2 camera streamed as raw frames from an ffmpeg subprocess. Each
 * source sets its width and height in its constructor, and a video also sets its native rate. next
 * makes every file or decoded picture premultiplied RGBA before handing it out. openFrameSource
 * picks the source by testing, in order, for an empty name, a pattern, a missing path, a
 * /dev/video prefix, a folder and a .png extension; anything left goes to ffmpeg.
 */
#include "render_input.h"

#include "demo_clip.h"
#include "host/image_io.h"
#include "render_error.h"
#include "render_pattern.h"
#include "render_subprocess.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace orvo::render {

namespace {

namespace fs = std::filesystem;

class DemoSource : public FrameSource {
public:
    DemoSource(int width, int height) {
        width_ = width;
        height_ = height;
    }
    bool next(int, double seconds, host::Image* frame) override {
        *frame = demo::renderDemoFrame(width_, height_, seconds);
        return true;
    }
    // One loop of the demo clip at this rate, rounded to the nearest whole frame.
    int defaultFrames(double fps) const override { return static_cast<int>(std::lround(demo::kLoopSeconds * fps)); }
};

host::Image readPremultipliedPng(const std::string& path) {
    host::Image image;
    std::string error;
    if (!host::readPng(path, &image, &error)) badInput(error);
    host::premultiply(image);
    return image;
}

class StillSource : public FrameSource {
public:
    // The PNG is read and premultiplied once; each call to next copies that same picture.
    explicit StillSource(const std::string& path) : picture_(readPremultipliedPng(path)) {
        width_ = picture_.width;
        height_ = picture_.height;
    }
    int defaultFrames(double) const override { return 1; }
    bool next(int, double, host::Image* frame) override {
        *frame = picture_;
        return true;
    }

private:
    host::Image picture_;
};

class SequenceSource : public FrameSource {
public:
    explicit SequenceSource(const FramePattern& pattern) : pattern_(pattern) {
        // Probes the numbers 0 through 9 for the first file that exists; frames are then read from
        // that number onward.
        for (first_ = 0; first_ < 10 && !fs::exists(pattern_.format(first_)); ++first_) {
        }
        if (first_ == 10)
            badInput("no input frames: neither " + pattern_.format(0) + " nor any up to " + pattern_.format(9) +
                     " exists");
        // The first frame sets the size that every later frame must match.
        const host::Image image = readPremultipliedPng(pattern_.format(first_));
        width_ = image.width;
        height_ = image.height;
    }
    bool next(int index, double, host::Image* frame) override {
        const std::string path = pattern_.format(first_ + index);
        // A missing number ends the sequence, so a gap stops the render at that point.
        if (!fs::exists(path)) return false;
        *frame = readPremultipliedPng(path);
        if (frame->width != width_ || frame->height != height_)
            badInput(path + ": " + std::to_string(frame->width) + "x" + std::to_string(frame->height) +
                     " while the sequence started at " + std::to_string(width_) + "x" + std::to_string(height_));
        return true;
    }

private:
    FramePattern pattern_;
    int first_ = 0;
};

// Reads ffprobe's rate as NUM or NUM/DEN; for example, "30000/1001" gives 29.97. It returns 0 for
// a zero or unparsable denominator such as "0/0", and for rates outside (0, 1000].
double parseRate(const std::string& text) {
    const size_t slash = text.find('/');
    const double num = std::atof(text.substr(0, slash).c_str());
    const double den = slash == std::string::npos ? 1.0 : std::atof(text.substr(slash + 1).c_str());
    const double rate = den > 0 ? num / den : 0;
    return std::isfinite(rate) && rate > 0 && rate <= 1000 ? rate : 0;
}

class VideoSource : public FrameSource {
public:
    // inputFormat: ffmpeg's options in front of the input ({"-f", "v4l2"} for a camera).
    VideoSource(const std::string& path, int maxFrames, const std::vector<std::string>& inputFormat = {})
        : path_(path) {
        std::string output, error;
        std::vector<std::string> probe{"ffprobe", "-v", "error"};
        probe.insert(probe.end(), inputFormat.begin(), inputFormat.end());
        // Asks ffprobe only for the first video stream's size and both of its rates, as bare
        // key=value lines.
        probe.insert(probe.end(), {"-select_streams", "v:0", "-show_entries",
                                   "stream=width,height,avg_frame_rate,r_frame_rate", "-of",
                                   "default=noprint_wrappers=1", path});
        if (!runForOutput(probe, &output, &error)) badInput(path + ": not a readable video (" + error + ")");
        std::istringstream lines(output);
        std::string line, averageRate, baseRate;
        while (std::getline(lines, line)) {
            const size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
            if (key == "width") width_ = std::atoi(value.c_str());
            if (key == "height") height_ = std::atoi(value.c_str());
            if (key == "avg_frame_rate") averageRate = value;
            if (key == "r_frame_rate") baseRate = value;
        }
        // A file without a video stream prints no width or height lines, so width_ stays 0 and the
        // file is refused.
        if (width_ <= 0 || height_ <= 0) badInput(path + ": no video stream in the file");
        nativeFps_ = parseRate(averageRate);
        // avg_frame_rate is preferred. r_frame_rate is the fallback when the average is missing or
        // out of range.
        if (nativeFps_ == 0) nativeFps_ = parseRate(baseRate);

        std::vector<std::string> args{"ffmpeg", "-v", "error", "-nostdin"};
        args.insert(args.end(), inputFormat.begin(), inputFormat.end());
        args.insert(args.end(), {"-i", path});
        // The frame limit includes the skipped start frames, because next reads and drops those
        // too.
        if (maxFrames > 0) {
            args.insert(args.end(), {"-frames:v", std::to_string(maxFrames)});
        }
        // Every decoded frame once, in order, as straight RGBA (alpha 255 where the file has none).
        args.insert(args.end(), {"-map", "0:v:0", "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "rgba", "-"});
        if (!decoder_.start(args, Subprocess::Direction::ReadItsOutput, &error)) badInput(path + ": " + error);
    }

    bool next(int index, double, host::Image* frame) override {
        host::Image image(width_, height_);
        bool clean = false;
        // The decoder hands out every frame from the first; skipped ones are read and dropped.
        while (decoded_ <= index && decoder_.readExactly(image.rgba.data(), image.rgba.size(), &clean)) ++decoded_;
        if (decoded_ > index) {
            host::premultiply(image);
            *frame = std::move(image);
            return true;
        }
        std::string error;
        // Reaching this point means the stream ran out before index. A failed exit or a frame cut
        // short is bad input; otherwise false simply ends the render.
        if (!decoder_.finish(&error) || !clean) badInput(path_ + ": cannot decode (" + (clean ? error : "a frame is cut short") + ")");
        return false;
    }

private:
    std::string path_;
    Subprocess decoder_;
    int decoded_ = 0;
};

bool hasExtension(const std::string& path, const char* extension) {
    // The extension is compared in lower case, so ".PNG" counts as a PNG.
    std::string ext = fs::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == extension;
}

}  // namespace

std::unique_ptr<FrameSource> openFrameSource(const std::string& input, int demoWidth, int demoHeight,
                                             int maxFrames) {
    if (input.empty()) {
        return std::make_unique<DemoSource>(demoWidth, demoHeight);
    }
    if (looksLikePattern(input)) {
        FramePattern pattern;
        std::string error;
        if (!FramePattern::parse(input, &pattern, &error)) badInput("input " + error);
        return std::make_unique<SequenceSource>(pattern);
    }
    // This test comes before the /dev/video test, so a camera device that does not exist is
    // reported as missing.
    if (!fs::exists(input)) badInput("input " + input + " does not exist");
    // A V4L2 camera: frames as the device delivers them, for as long as it runs.
    if (input.rfind("/dev/video", 0) == 0) return std::make_unique<VideoSource>(input, maxFrames, std::vector<std::string>{"-f", "v4l2"});
    if (fs::is_directory(input)) badInput("input " + input + " is a folder; give a pattern like " + input + "/%04d.png");
    // Every other file, whatever its extension, is handed to ffmpeg, whose probe refuses it if it
    // holds no readable video.
    if (hasExtension(input, ".png")) return std::make_unique<StillSource>(input);
    return std::make_unique<VideoSource>(input, maxFrames);
}

}  // namespace orvo::render
