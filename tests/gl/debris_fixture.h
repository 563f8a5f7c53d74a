// Fixtures for the debris GL tests: constructed fields (a disc-shaped performer, a body
// velocity, a motion history, an effect picture), piece states written and read back, and the
// debris programs compiled once per process.
#pragma once

#include "debris/debris_atlas.h"
#include "debris/debris_bins.h"
#include "debris/debris_decision.h"
#include "debris/debris_render.h"
#include "debris/debris_simulation.h"
#include "debris/debris_targets.h"
#include "debris/debris_view.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace orvo::test {

// One piece as the four state texels hold it.
struct Piece {
    float x = 0, y = 0, vx = 0, vy = 0;             // state 0
    float life = 0, grav = 0, ang = 0, spin = 0;     // state 1
    float size = 0, phase = 0, spawned = 0, lifeS = 0;  // state 2
    float z = 0, vz = 0, tilt = 0, tspd = 0;         // state 3
};
using Pieces = std::array<Piece, kDebrisPieces>;

// A live piece at rest at (x, y) with a middle size.
Piece livePiece(float x, float y, float size = 0.015f);

using Rgba = std::array<float, 4>;

class DebrisFixture {
public:
    // Field and picture textures of width x height (the debris source size).
    DebrisFixture(int width = 96, int height = 54);
    ~DebrisFixture();
    DebrisFixture(const DebrisFixture&) = delete;
    DebrisFixture& operator=(const DebrisFixture&) = delete;

    bool ok() const { return ok_; }
    int width() const { return width_; }
    int height() const { return height_; }
    float aspect() const { return static_cast<float>(width_) / static_cast<float>(height_); }

    // Mask field of a disc centred at (cx, cy) uv with radius r in frame heights: R inside, G a
    // light blur, B 0.5 on the silhouette rising inward. radius 0: no performer.
    void setDisc(float cx, float cy, float radius);
    // Body velocity in the physics field (uv per second, before the simulation's 1.6 gain).
    void setBodyVelocity(float vx, float vy);
    // Motion history R as a function of uv.
    void setMotion(const std::function<float(float u, float v)>& motion);
    // Effect picture (premultiplied) as a function of uv.
    void setPicture(const std::function<Rgba(float u, float v)>& picture);
    GLuint picture() const { return fx_; }

    // Piece state: written into and read from the current halves.
    void writePieces(const Pieces& pieces);
    Pieces readPieces();
    DebrisTargets& targets() { return targets_; }
    // Fills the current atlas half with one colour.
    void fillAtlas(const Rgba& colour);

    // Uniforms of one frame for a material row (seed advancing with the clock).
    DebrisUniforms frame(int row, float amount, float collide = 1.0f);
    // One frame as the pipeline runs it: the four simulation passes and the atlas pass from the
    // current halves into the others, then the flip.
    void step(const DebrisUniforms& u);
    // Tile binning and render pass of the current halves into a width x height RGBA32F picture,
    // read back bottom row first.
    std::vector<float> render(const DebrisUniforms& u, int width, int height, GLuint atlas = 0);
    // The same with the viewport at (x, y) of a larger target; only the viewport is read back.
    std::vector<float> renderAt(const DebrisUniforms& u, int x, int y, int width, int height);
    // The same picture from the full loop over all 96 pieces in every pixel (the reference).
    std::vector<float> renderFullLoop(const DebrisUniforms& u, int width, int height);
    // The tile masks of the last render, RGBA per texel, bottom row first.
    std::vector<std::uint32_t> readBins();
    const RenderTarget& bins() const { return bins_; }

    DebrisClock clock;

private:
    void uploadField(GLuint texture, const std::vector<float>& texels);
    std::vector<float> renderWith(bool fullLoop, const DebrisUniforms& u, int width, int height, int x, int y,
                                  GLuint atlas);

    int width_, height_;
    bool ok_ = false;
    GLuint fx_ = 0, mask_ = 0, phys_ = 0, motion_ = 0;
    DebrisTargets targets_;
    RenderTarget view_;
    RenderTarget bins_;
    ffglex::FFGLScreenQuad quad_;
};

// The three programs, compiled once per process.
PassProgram& simulationProgram();
PassProgram& atlasProgram();
RenderPrograms& renderPrograms();
PassProgram& viewProgram();
PassProgram& binProgram();
// The render pass without the tile masks: all 96 pieces in every pixel.
PassProgram& fullLoopRenderProgram();

// Premultiplied RGBA at (x, y) of a picture read back bottom row first.
inline Rgba pixelAt(const std::vector<float>& p, int width, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {p[i], p[i + 1], p[i + 2], p[i + 3]};
}

// The debris programs' hash on the CPU: integer arithmetic on the arguments' bits, so it gives
// the GPU's value exactly for the same float arguments.
float h21(float a, float b);

// GL's bilinear sample of an RGBA picture (bottom row first) at uv, clamped to the edge.
Rgba bilinear(const std::vector<float>& picture, int width, int height, float u, float v);

}  // namespace orvo::test
