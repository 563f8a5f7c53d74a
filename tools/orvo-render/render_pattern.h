// printf-style frame-number patterns for image sequences ("frames/%04d.png"): exactly one
// %d, %Nd or %0Nd conversion; "%%" stands for a literal percent sign.
#pragma once

#include <string>

namespace orvo::render {

class FramePattern {
public:
    // Parses text; false with *error when it has another conversion or more than one number.
    // A text without any conversion parses too (hasNumber() is then false).
    static bool parse(const std::string& text, FramePattern* pattern, std::string* error);

    bool hasNumber() const { return hasNumber_; }
    std::string format(int number) const;
    const std::string& text() const { return text_; }

private:
    std::string text_;
    std::string prefix_, suffix_;
    bool hasNumber_ = false;
    bool zeroPad_ = false;
    int width_ = 0;
};

// True when text contains a '%' (so it is meant as a pattern, valid or not).
bool looksLikePattern(const std::string& text);

}  // namespace orvo::render
