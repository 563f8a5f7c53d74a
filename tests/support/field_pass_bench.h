// A bench for driving the field passes directly on the test context: the screen quad, a set
// of field targets at 480 x h, and a frame context pointing at them. Fixture pictures are
// written straight into targets and read back as floats.
#pragma once

#include "gl/screen_quad.h"
#include "pipeline/field_targets.h"
#include "pipeline/frame_context.h"

#include <array>
#include <functional>
#include <vector>

namespace orvo::test {

// Compiles the field-pass programs of GL initialisation once and keeps them in the program
// cache for the rest of the process, so each test's own compile is a cache hit.
void keepFieldProgramsCompiled();

class FieldPassBench {
public:
    // Needs the test context current. Allocates the field targets (all features on) and fills
    // ctx: field size, quad, 60 frames per second, default parameters.
    explicit FieldPassBench(int fieldHeight);
    ~FieldPassBench();
    FieldPassBench(const FieldPassBench&) = delete;
    FieldPassBench& operator=(const FieldPassBench&) = delete;

    bool ready() const { return ready_; }
    int width() const { return kFieldWidth; }
    int height() const { return height_; }

    ffglex::FFGLScreenQuad quad;
    FieldTargets fields;
    FrameContext ctx;

private:
    bool ready_ = false;
    int height_ = 0;
};

// RGBA floats, bottom row first, width x height x 4.
using Picture = std::vector<float>;

// A picture whose texel (x, y) is f(x, y) -> {r, g, b, a}, and one of a single colour.
Picture makePicture(int width, int height, const std::function<std::array<float, 4>(int x, int y)>& f);
Picture uniformPicture(int width, int height, const std::array<float, 4>& rgba);
// Overwrites a target's texels (any format; float data is converted by GL).
void upload(const RenderTarget& target, const Picture& picture);
Picture readBack(const RenderTarget& target);
inline float texel(const Picture& p, int width, int x, int y, int channel) {
    return p[(static_cast<size_t>(y) * width + x) * 4 + channel];
}

// GLSL's smoothstep, for the CPU side of a comparison.
float smoothstepRef(float edge0, float edge1, float x);

// Samples a picture as a linear, clamp-to-edge texture is sampled at (u, v).
float sampleBilinear(const Picture& p, int width, int height, float u, float v, int channel);

}  // namespace orvo::test
