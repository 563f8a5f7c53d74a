// The host's input for the benchmarks: frames of the built-in demo performer at the output size,
// rendered once on the CPU and uploaded into one input texture as the frames advance, at 30
// frames per second of clip time.
#pragma once

#include "host/image.h"
#include "host/plugin_host.h"

#include <vector>

namespace orvo::bench {

class DemoInput {
public:
    // Renders `frames` distinct frames (they repeat after that) and uploads the first.
    bool create(int width, int height, int frames);
    void release();

    // Uploads frame i (modulo the distinct frames). Not part of any measured time.
    bool show(int frame);
    // Clip time of frame i, in seconds.
    static double seconds(int frame) { return 1.0 + frame / 30.0; }

    const host::InputTexture& texture() const { return texture_; }

private:
    std::vector<host::Image> frames_;
    host::InputTexture texture_;
};

}  // namespace orvo::bench
