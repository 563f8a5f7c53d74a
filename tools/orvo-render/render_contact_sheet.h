// A contact sheet: a grid of small frames, each over a checkerboard (so transparency shows)
// with its frame number under it. However long the clip, it keeps a bounded number of evenly
// spaced frames.
#pragma once

#include "host/image.h"

#include <vector>

namespace orvo::render {

class ContactSheet {
public:
    // Frames are offered in order; the sheet keeps between maxCells / 2 and maxCells of them.
    explicit ContactSheet(int maxCells = 40) : maxCells_(maxCells) {}

    // frame: premultiplied RGBA8, top row first; number: the label shown under it.
    void offer(int number, const host::Image& frame);
    // The sheet, opaque RGBA8 (alpha 255), top row first. Empty when no frame was kept.
    host::Image compose() const;

private:
    struct Cell {
        int number = 0;
        host::Image thumbnail;  // premultiplied
    };
    int maxCells_;
    int offered_ = 0;
    int step_ = 1;  // keep every step_-th frame offered
    std::vector<Cell> cells_;
};

}  // namespace orvo::render
