/*
 * Draws a single progress line on standard error, redrawn in place with a carriage return and
 * ended by finish(). The constructor decides once whether standard error is a terminal; update
 * does nothing otherwise, and finish prints its newline only if a line was drawn.
 */
#include "render_progress.h"

#include <chrono>
#include <cstdio>
#include <string>

#include <unistd.h>

namespace orvo::render {

namespace {

double now() {
    using namespace std::chrono;
    // The steady clock cannot jump backwards, so elapsed times and rates stay non-negative.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string clock(double seconds) {
    // Seconds are rounded to the nearest whole one: 125.6 gives 126, shown as "2:06".
    const long s = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

}  // namespace

Progress::Progress(int totalFrames) : enabled_(isatty(STDERR_FILENO) != 0), total_(totalFrames), start_(now()) {}

void Progress::update(int done) {
    if (!enabled_) return;
    const double t = now();
    // The last frame is always drawn even inside the 0.1-second window, so the bar ends full.
    if (lastDraw_ >= 0 && t - lastDraw_ < 0.1 && done != total_) return;  // at most ten redraws a second
    lastDraw_ = t;
    const double elapsed = t - start_;
    const double fps = elapsed > 0 ? done / elapsed : 0;
    std::string line = "\r  frame " + std::to_string(done);
    if (total_ > 0) {
        constexpr int kWidth = 24;
        // Integer division rounds down: 50 of 200 frames fills 6 of the 24 cells.
        const int filled = done * kWidth / total_;
        line += "/" + std::to_string(total_) + " [" + std::string(filled, '#') + std::string(kWidth - filled, '.') + "]";
    }
    char rate[48];
    std::snprintf(rate, sizeof rate, "  %.1f fps", fps);
    line += rate;
    // Time left assumes the average rate so far: 100 frames left at 25 fps shows "0:04 left".
    if (total_ > 0 && fps > 0) line += "  " + clock((total_ - done) / fps) + " left";
    // Trailing spaces blank out leftover characters when this line is shorter than the previous
    // one.
    line += "   ";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    shown_ = true;
}

void Progress::finish() {
    if (shown_) std::fputs("\n", stderr);
    shown_ = false;
}

}  // namespace orvo::render
