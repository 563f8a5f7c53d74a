/*
 * Shrinks offered frames into thumbnails and keeps an evenly spaced subset by doubling the stride
 * each time the store fills. compose then lays the kept cells out on a dark grey grid, with each
 * one composited over a checkerboard and labelled with a drawn number. offer must see frames in
 * order for the spacing to stay even. compose only reads the kept cells, so it can run at any
 * point.
 */
#include "render_contact_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace orvo::render {

namespace {

constexpr int kMaxThumbWidth = 192;
constexpr int kMaxThumbHeight = 144;
constexpr int kGap = 4;
constexpr int kDigitScale = 2;
// A digit is 10 pixels high, plus 6 of margin, which leaves a 16-pixel label strip under each
// thumbnail.
constexpr int kLabelHeight = 5 * kDigitScale + 6;

// 3x5 digits, one row per 3 bits, top row first.
constexpr std::uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// Area-average downscale of a premultiplied picture (averaging premultiplied colour is exact).
host::Image shrink(const host::Image& frame) {
    // The scale never exceeds 1, so frames only shrink. For example, a 1920x1080 frame gives
    // min(1, 0.1, 0.133) = 0.1, which makes a 192x108 thumbnail.
    const double scale = std::min({1.0, static_cast<double>(kMaxThumbWidth) / frame.width,
                                   static_cast<double>(kMaxThumbHeight) / frame.height});
    const int w = std::max(1, static_cast<int>(std::lround(frame.width * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(frame.height * scale)));
    host::Image thumb(w, h);
    for (int y = 0; y < h; ++y) {
        // Thumbnail row y averages source rows [sy0, sy1). The max keeps at least one row when the
        // source is not taller than the thumbnail.
        const int sy0 = y * frame.height / h, sy1 = std::max(sy0 + 1, (y + 1) * frame.height / h);
        for (int x = 0; x < w; ++x) {
            const int sx0 = x * frame.width / w, sx1 = std::max(sx0 + 1, (x + 1) * frame.width / w);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sy = sy0; sy < sy1; ++sy)
                for (int sx = sx0; sx < sx1; ++sx)
                    for (int c = 0; c < 4; ++c) sum[c] += frame.pixel(sx, sy)[c];
            const unsigned count = static_cast<unsigned>((sy1 - sy0) * (sx1 - sx0));
            // Adding count / 2 before the division rounds the average to the nearest value instead
            // of down.
            for (int c = 0; c < 4; ++c) thumb.pixel(x, y)[c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
        }
    }
    return thumb;
}

void fill(host::Image& sheet, int x0, int y0, int w, int h, std::uint8_t grey) {
    for (int y = std::max(0, y0); y < std::min(sheet.height, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(sheet.width, x0 + w); ++x) {
            std::uint8_t* p = sheet.pixel(x, y);
            p[0] = p[1] = p[2] = grey;
            p[3] = 255;
        }
}

void drawNumber(host::Image& sheet, int x, int y, int number) {
    for (char c : std::to_string(number)) {
        const std::uint8_t* rows = kDigits[c - '0'];
        for (int r = 0; r < 5; ++r)
            for (int b = 0; b < 3; ++b)
                if (rows[r] & (4 >> b)) fill(sheet, x + b * kDigitScale, y + r * kDigitScale, kDigitScale, kDigitScale, 235);
        // Each digit advances 8 pixels: 6 of glyph (3 bits at scale 2) and 2 of space.
        x += 4 * kDigitScale;
    }
}

}  // namespace

void ContactSheet::offer(int number, const host::Image& frame) {
    const int index = offered_++;
    // Only every step_-th offered frame is kept. An empty frame still uses up its index.
    if (index % step_ != 0 || frame.empty()) return;
    cells_.push_back({number, shrink(frame)});
    // Example with maxCells 40 and step 1: the 40th kept frame triggers the halving, leaving 20
    // cells (offered frames 0, 2, ..., 38) with step 2.
    if (static_cast<int>(cells_.size()) >= maxCells_) {
        // Full: keep every other cell and take half as many frames from now on.
        std::vector<Cell> kept;
        for (size_t i = 0; i < cells_.size(); i += 2) kept.push_back(std::move(cells_[i]));
        cells_ = std::move(kept);
        step_ *= 2;
    }
}

host::Image ContactSheet::compose() const {
    if (cells_.empty()) return {};
    // Every cell is drawn at the first thumbnail's size; a thumbnail of another size is clipped to
    // it by the loop below.
    const int cellW = cells_.front().thumbnail.width, cellH = cells_.front().thumbnail.height;
    const int count = static_cast<int>(cells_.size());
    // About 16:9 overall.
    const double ideal = std::sqrt(count * 16.0 / 9.0 * (cellH + kLabelHeight) / cellW);
    const int columns = std::clamp(static_cast<int>(std::lround(ideal)), 1, count);
    const int rows = (count + columns - 1) / columns;
    host::Image sheet(kGap + columns * (cellW + kGap), kGap + rows * (cellH + kLabelHeight + kGap));
    fill(sheet, 0, 0, sheet.width, sheet.height, 40);
    for (int i = 0; i < count; ++i) {
        const Cell& cell = cells_[i];
        const int ox = kGap + (i % columns) * (cellW + kGap), oy = kGap + (i / columns) * (cellH + kLabelHeight + kGap);
        for (int y = 0; y < std::min(cellH, cell.thumbnail.height); ++y)
            for (int x = 0; x < std::min(cellW, cell.thumbnail.width); ++x) {
                const std::uint8_t* s = cell.thumbnail.pixel(x, y);
                // The thumbnail is premultiplied, so laying it over the 8-pixel checker of greys
                // 100 and 150 is colour + (1 - alpha) * checker, with the result capped at 255.
                const unsigned checker = ((x / 8 + y / 8) % 2) ? 150 : 100;
                std::uint8_t* d = sheet.pixel(ox + x, oy + y);
                for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>(std::min(255u, s[c] + (255u - s[3]) * checker / 255));
                d[3] = 255;
            }
        drawNumber(sheet, ox + 2, oy + cellH + 3, cell.number);
    }
    return sheet;
}

}  // namespace orvo::render
