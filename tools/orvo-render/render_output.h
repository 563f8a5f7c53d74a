// Where orvo-render's frames go: a PNG sequence, one PNG, or a video encoded by ffmpeg. Every
// file is written under a temporary name (FINAL.partial) and renamed only when the whole render
// has succeeded, so a failed or interrupted render leaves nothing at the output.
#pragma once

#include "audio_mux.h"
#include "host/image.h"
#include "render_pattern.h"

#include <memory>
#include <string>

namespace orvo::render {

struct OutputPlan {
    enum class Kind { PngSequence, SinglePng, Video };
    Kind kind = Kind::PngSequence;
    FramePattern pattern;  // PNG outputs
    std::string path;      // as given
    std::string codec;     // videos: "h264", "prores" or "png"
    std::string container; // videos: "mp4" or "mov"
};

// Checks OUTPUT and --codec without touching any file; throws ToolError (bad input).
OutputPlan planOutput(const std::string& output, const std::string& codec);

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // One premultiplied RGBA8 frame, top row first. Throws ToolError (render failure).
    virtual void write(const host::Image& frame) = 0;
    // Finishes and moves every temporary file to its final name.
    virtual void commit() = 0;
    // Removes every temporary file. Safe to call more than once, and after commit (does nothing).
    virtual void abort() = 0;
};

// Creates the output folder if needed and opens the sink. A video gets the sound, cut to the
// frames written, when commit() has written the pictures (PNG outputs have no sound). Throws
// ToolError (render failure).
std::unique_ptr<FrameSink> openFrameSink(const OutputPlan& plan, int width, int height, double fps,
                                         const OutputSound& sound = {});

// Writes one picture as a PNG through a temporary name. Throws ToolError (render failure).
void writePngAtomically(const std::string& path, const host::Image& straight, bool withAlpha);

}  // namespace orvo::render
