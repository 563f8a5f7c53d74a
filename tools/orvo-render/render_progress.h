// A one-line progress bar on standard error (frame, frames per second, time left), shown only
// when standard error is a terminal.
#pragma once

namespace orvo::render {

class Progress {
public:
    explicit Progress(int totalFrames);  // 0: unknown length
    void update(int framesDone);
    void finish();  // ends the line

private:
    bool enabled_ = false;
    bool shown_ = false;
    int total_ = 0;
    double start_ = 0;
    double lastDraw_ = -1;
};

}  // namespace orvo::render
