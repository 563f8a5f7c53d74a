// Where the tools' frames come from: the demo clip, one PNG, a PNG sequence, a video or a
// camera decoded by ffmpeg. Every source hands out premultiplied RGBA8 pictures, top row first.
#pragma once

#include "host/image.h"

#include <memory>
#include <string>

namespace orvo::render {

class FrameSource {
public:
    virtual ~FrameSource() = default;

    // The frame with this index, shown at this many seconds of host time. Frames are asked for
    // in order, from the first one rendered (0 unless frames are skipped at the start). False
    // when the input has no more frames; throws ToolError on bad input.
    virtual bool next(int index, double seconds, host::Image* frame) = 0;

    int width() const { return width_; }
    int height() const { return height_; }
    double nativeFps() const { return nativeFps_; }  // 0 when the input has no rate of its own
    // Frames to render when --frames is not given, at this rate; 0: until the input ends.
    virtual int defaultFrames(double fps) const { return 0; }

protected:
    int width_ = 0, height_ = 0;
    double nativeFps_ = 0;
};

// Opens the input named on the command line ("" = the demo clip, rendered at demoWidth x
// demoHeight; /dev/videoN = a V4L2 camera through ffmpeg). maxFrames (0 = no limit; skipped
// frames count) lets a decoder stop early. Throws ToolError (bad input) naming the file when it
// is missing or unreadable.
std::unique_ptr<FrameSource> openFrameSource(const std::string& input, int demoWidth, int demoHeight,
                                             int maxFrames);

}  // namespace orvo::render
