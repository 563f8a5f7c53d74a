/*
 * Converts whole RGBA8 images in place: straight and premultiplied colour, with rounding to
 * nearest, and top-first and bottom-first row order.
 */
#include "host/image.h"

#include <algorithm>
#include <cstring>

namespace orvo::host {

void premultiply(Image& image) {
    // Each pixel's alpha scales its three colour bytes; for example colour 200 at alpha 128 gives
    // (25600 + 127) / 255 = 100.
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        const unsigned a = image.rgba[i + 3];
        for (size_t c = 0; c < 3; ++c) image.rgba[i + c] = static_cast<std::uint8_t>((image.rgba[i + c] * a + 127) / 255);
    }
}

void unpremultiply(Image& image) {
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        const unsigned a = image.rgba[i + 3];
        for (size_t c = 0; c < 3; ++c) {
            // Adding a / 2 rounds to nearest: colour 100 at alpha 128 gives (25500 + 64) / 128 =
            // 199.
            const unsigned straight = a == 0 ? 0 : (image.rgba[i + c] * 255u + a / 2) / a;
            image.rgba[i + c] = static_cast<std::uint8_t>(std::min(straight, 255u));
        }
    }
}

void flipRows(Image& image) {
    const size_t stride = static_cast<size_t>(image.width) * 4;
    std::vector<std::uint8_t> row(stride);
    // Swaps rows from both ends inward; an odd height leaves the middle row in place, and a height
    // of 0 or 1 does nothing.
    for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* a = image.rgba.data() + top * stride;
        std::uint8_t* b = image.rgba.data() + bottom * stride;
        std::memcpy(row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row.data(), stride);
    }
}

}  // namespace orvo::host
