/*
 * Parses a printf-style frame-number pattern into the text before and after the single number,
 * then rebuilds file names from it. parse fills a local copy and writes *pattern only on success,
 * so a rejected text leaves the caller's pattern unchanged.
 */
#include "render_pattern.h"

#include <cctype>
#include <cstdio>

namespace orvo::render {

bool FramePattern::parse(const std::string& text, FramePattern* pattern, std::string* error) {
    FramePattern p;
    p.text_ = text;
    // out first collects the prefix and switches to the suffix once the number is found.
    std::string* out = &p.prefix_;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            *out += text[i];
            continue;
        }
        size_t j = i + 1;
        if (j < text.size() && text[j] == '%') {
            *out += '%';
            i = j;
            continue;
        }
        bool zero = false;
        if (j < text.size() && text[j] == '0') {
            zero = true;
            ++j;
        }
        int width = 0;
        // Digits stop accumulating once width reaches 100, so a long run of digits cannot
        // overflow; any width above 12 is then rejected.
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])) && width < 100)
            width = width * 10 + (text[j++] - '0');
        if (j >= text.size() || text[j] != 'd' || width > 12) {
            *error = "\"" + text + "\" has a '%' that is not a frame number like %04d (write %% for a percent sign)";
            return false;
        }
        if (p.hasNumber_) {
            *error = "\"" + text + "\" has more than one frame number";
            return false;
        }
        p.hasNumber_ = true;
        p.zeroPad_ = zero;
        p.width_ = width;
        out = &p.suffix_;
        i = j;
    }
    *pattern = std::move(p);
    return true;
}

std::string FramePattern::format(int number) const {
    if (!hasNumber_) return prefix_;
    char digits[32];
    // "f_%04d.png" with 7 gives "f_0007.png", with "%4d" "f_   7.png"; a wider number is not cut,
    // so 12345 gives "f_12345.png".
    std::snprintf(digits, sizeof digits, zeroPad_ ? "%0*d" : "%*d", width_, number);
    return prefix_ + digits + suffix_;
}

bool looksLikePattern(const std::string& text) { return text.find('%') != std::string::npos; }

}  // namespace orvo::render
