// An RGBA8 picture in memory, top row first (the order of image files and of video frames).
// Whether the colour is straight or premultiplied is the caller's to know; the helpers convert.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvo::host {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}

    bool empty() const { return width <= 0 || height <= 0; }
    std::uint8_t* pixel(int x, int y) { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
    const std::uint8_t* pixel(int x, int y) const {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
};

// Straight to premultiplied colour and back, rounding to nearest. Unpremultiplying a pixel with
// alpha 0 gives black; colour above alpha (not valid premultiplied) saturates at 255.
void premultiply(Image& image);
void unpremultiply(Image& image);

// Reverses the row order: top-first pictures and bottom-first GL textures convert both ways.
void flipRows(Image& image);

}  // namespace orvo::host
