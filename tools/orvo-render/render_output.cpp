/*
 * Turns a planned output into files: planOutput checks the output name and codec, openFrameSink
 * picks a sink for the plan, and each sink writes frames under FINAL.partial names until commit
 * renames them or abort deletes them. PngSink writes one PNG per frame, numbered from 1; VideoSink
 * pipes raw RGBA frames to an ffmpeg child process and, when there is a sound, has muxSound add it
 * in a second file before the rename. Both sinks call abort from their destructors, so a sink
 * dropped by an exception before commit takes its partial files with it. writePngAtomically
 * applies the same temporary-name scheme to a single picture without a sink.
 */
#include "render_output.h"

#include "host/image_io.h"
#include "render_error.h"
#include "render_subprocess.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

namespace orvo::render {

namespace {

namespace fs = std::filesystem;

// The extension is lowercased so that "Out.PNG" and "out.png" both give ".png".
std::string lowerExtension(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

std::string partialName(const std::string& path) { return path + ".partial"; }

// A bare file name such as "f_%04d.png" has an empty parent, and nothing is created; folders that
// already exist are not an error for create_directories.
void makeParentFolder(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    std::error_code error;
    if (!parent.empty()) fs::create_directories(parent, error);
    if (error) renderFailure("cannot create the folder " + parent.string() + ": " + error.message());
}

void renameInto(const std::string& from, const std::string& to) {
    std::error_code error;
    fs::rename(from, to, error);
    if (error) renderFailure("cannot move " + from + " to " + to + ": " + error.message());
}

class PngSink : public FrameSink {
public:
    // The folder is taken from the name of frame 1, so for "out/f_%04d.png" the folder "out" is
    // created before any frame is written.
    explicit PngSink(const OutputPlan& plan) : plan_(plan) { makeParentFolder(plan.pattern.format(1)); }
    ~PngSink() override { abort(); }

    void write(const host::Image& frame) override {
        // Frames are numbered from 1 by how many have been written: the third write() formats 3,
        // giving "f_0003.png" for "f_%04d.png".
        const std::string path = plan_.pattern.format(static_cast<int>(files_.size()) + 1);
        host::Image straight = frame;
        host::unpremultiply(straight);  // PNG stores straight alpha
        std::string error;
        // The pair is recorded before writePng runs, so a write that fails half-way still leaves a
        // name that abort() can remove.
        files_.emplace_back(partialName(path), path);
        if (!host::writePng(files_.back().first, straight, true, &error)) renderFailure(error);
    }

    void commit() override {
        // A rename failure throws, leaving the files not yet moved in files_ for the destructor's
        // abort() to delete.
        for (const auto& [partial, final] : files_) renameInto(partial, final);
        files_.clear();
    }

    void abort() override {
        std::error_code ignored;
        // After commit() files_ is empty, so this removes nothing; errors are ignored because
        // abort also runs during unwinding.
        for (const auto& file : files_) fs::remove(file.first, ignored);
        files_.clear();
    }

private:
    OutputPlan plan_;
    std::vector<std::pair<std::string, std::string>> files_;  // partial name, final name
};

class VideoSink : public FrameSink {
public:
    VideoSink(const OutputPlan& plan, int width, int height, double fps, const OutputSound& sound)
        : plan_(plan), partial_(partialName(plan.path)), fps_(fps), sound_(sound) {
        makeParentFolder(plan.path);
        char rate[32];
        std::snprintf(rate, sizeof rate, "%.10g", fps);  // 29.97002997 is 30000/1001 to ffmpeg, 29.97 is not
        // ffmpeg reads raw rgba frames of exactly width x height from its standard input ("-i -"),
        // so each write() must send width*height*4 bytes.
        std::vector<std::string> args{"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgba", "-video_size",
                                      std::to_string(width) + "x" + std::to_string(height), "-framerate", rate, "-i", "-"};
        if (plan.codec == "h264") {
            // yuv420p needs even sides; the alpha is dropped, leaving the picture over black.
            args.insert(args.end(), {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-c:v", "libx264", "-preset", "medium",
                                     "-crf", "18", "-pix_fmt", "yuv420p", "-movflags", "+faststart"});
        } else if (plan.codec == "prores") {
            args.insert(args.end(), {"-c:v", "prores_ks", "-profile:v", "4444", "-pix_fmt", "yuva444p10le",
                                     "-vendor", "apl0"});
        } else {
            // Any other codec value gets the PNG video codec, which keeps the rgba alpha.
            args.insert(args.end(), {"-c:v", "png", "-pix_fmt", "rgba"});
        }
        // The container is forced with -f because the partial name ends in ".partial", not in the
        // real extension.
        args.insert(args.end(), {"-f", plan.container, partial_});
        std::string error;
        if (!encoder_.start(args, Subprocess::Direction::WriteItsInput, &error))
            renderFailure("cannot encode " + plan.path + ": " + error);
        // started_ is set only after the encoder has started, so abort() does not stop a process
        // that never ran.
        started_ = true;
    }
    ~VideoSink() override { abort(); }

    void write(const host::Image& frame) override {
        // Only h264 keeps premultiplied pixels: with alpha dropped, premultiplied colours are
        // exactly the picture composited over black.
        const bool straightAlpha = plan_.codec != "h264";
        host::Image pixels = frame;
        if (straightAlpha) host::unpremultiply(pixels);
        // When the pipe write fails, finish() collects ffmpeg's own error text for the message.
        if (!encoder_.writeAll(pixels.rgba.data(), pixels.rgba.size())) {
            std::string error;
            encoder_.finish(&error);
            renderFailure("ffmpeg stopped while encoding " + plan_.path + ": " + error);
        }
        ++frames_;
    }

    // Finishing the encoder first closes its input and waits for it, so the partial file is
    // complete before it is muxed or renamed.
    void commit() override {
        std::string error;
        if (!encoder_.finish(&error)) renderFailure("ffmpeg could not finish " + plan_.path + ": " + error);
        if (sound_.source.present()) {
            // The duration passed is frames_/fps_: 90 frames at 30 fps give 3 seconds of sound,
            // matching the pictures actually written.
            muxSound(partial_, sound_, frames_ / fps_, fps_, plan_.container, withSound_);
            renameInto(withSound_, plan_.path);
            std::error_code ignored;
            fs::remove(partial_, ignored);
        } else {
            renameInto(partial_, plan_.path);
        }
        // Clearing started_ turns the destructor's abort() into a no-op, so the committed file is
        // not removed.
        started_ = false;
    }

    void abort() override {
        if (!started_) return;
        encoder_.stop();
        std::error_code ignored;
        fs::remove(partial_, ignored);
        fs::remove(withSound_, ignored);
        started_ = false;
    }

private:
    OutputPlan plan_;
    std::string partial_;  // the pictures; with sound, the input of the second run
    // The muxed result gets its own partial name, "OUT.sound.partial", distinct from partial_, so
    // abort can remove both.
    std::string withSound_ = partialName(plan_.path + ".sound");
    double fps_;
    OutputSound sound_;
    int frames_ = 0;
    Subprocess encoder_;
    bool started_ = false;
};

}  // namespace

// Example: "clip.MOV" with no codec becomes a Video plan with container "mov" and codec "prores";
// "a.mp4" with no codec gets "h264".
OutputPlan planOutput(const std::string& output, const std::string& codec) {
    OutputPlan plan;
    plan.path = output;
    const std::string ext = lowerExtension(output);
    if (ext == ".png") {
        std::string error;
        // The pattern check comes before the codec check, so a bad '%' is reported first.
        if (!FramePattern::parse(output, &plan.pattern, &error)) badInput("output " + error);
        // "still.png" without a '%' number becomes a single PNG; "f_%04d.png" becomes a sequence.
        plan.kind = plan.pattern.hasNumber() ? OutputPlan::Kind::PngSequence : OutputPlan::Kind::SinglePng;
        if (!codec.empty()) badInput("--codec is for video outputs (.mp4, .mov), not " + output);
        return plan;
    }
    if (ext != ".mp4" && ext != ".mov")
        badInput("output " + output + ": give a PNG pattern (out/f_%04d.png), a .mp4 or a .mov file");
    // Any '%' in a video name is rejected, even a valid "%%".
    if (looksLikePattern(output)) badInput("output " + output + ": a video file name takes no frame number");
    plan.kind = OutputPlan::Kind::Video;
    plan.container = ext.substr(1);
    plan.codec = codec.empty() ? (ext == ".mp4" ? "h264" : "prores") : codec;
    // mp4 is accepted only with h264: "--codec png" or "--codec prores" with "a.mp4" is bad input.
    if (plan.container == "mp4" && plan.codec != "h264")
        badInput("output " + output + ": " + plan.codec + " keeps alpha only in a .mov file");
    return plan;
}

std::unique_ptr<FrameSink> openFrameSink(const OutputPlan& plan, int width, int height, double fps,
                                         const OutputSound& sound) {
    // Every non-Video kind, single or sequence, goes to PngSink, which formats the pattern once
    // per frame.
    if (plan.kind == OutputPlan::Kind::Video) return std::make_unique<VideoSink>(plan, width, height, fps, sound);
    return std::make_unique<PngSink>(plan);
}

void writePngAtomically(const std::string& path, const host::Image& straight, bool withAlpha) {
    makeParentFolder(path);
    const std::string partial = partialName(path);
    std::string error;
    // With no sink to abort, the partial file is removed here before the failure is thrown.
    if (!host::writePng(partial, straight, withAlpha, &error)) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        renderFailure(error);
    }
    renameInto(partial, path);
}

}  // namespace orvo::render
