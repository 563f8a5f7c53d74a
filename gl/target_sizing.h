// The size a family of render targets (the field targets, a ping-pong pair, a ring of slots)
// was allocated at. It is recorded only once every allocation at that size has succeeded, so a
// family that failed part-way never passes for a complete one at its old size.
#pragma once

namespace orvo {

class TargetSizing {
public:
    enum class Outcome { Kept, Reallocated, Failed };

    // Kept when the recorded size is width x height and the family is complete. Otherwise the
    // recorded size is forgotten, release() and allocate() run, and the size is recorded only
    // when allocate() returned true; a failure releases again.
    template <typename Allocate, typename Release>
    Outcome ensure(int width, int height, bool complete, Allocate&& allocate, Release&& release) {
        if (complete && width > 0 && height > 0 && width == width_ && height == height_) return Outcome::Kept;
        width_ = height_ = 0;
        release();
        if (width <= 0 || height <= 0 || !allocate()) {
            release();
            return Outcome::Failed;
        }
        width_ = width;
        height_ = height;
        return Outcome::Reallocated;
    }

    void forget() { width_ = height_ = 0; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool recorded() const { return width_ > 0; }

private:
    int width_ = 0;
    int height_ = 0;
};

}  // namespace orvo
