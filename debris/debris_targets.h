// The ten per-instance debris textures: four 96x1 RGBA32F piece-state pairs and the 384x256
// RGBA8 piece-atlas pair, with the one index that names the current half of every pair.
#pragma once

#include "gl/render_target.h"

namespace orvo {

constexpr int kDebrisPieces = 96;
constexpr int kStateTextures = 4;
constexpr int kAtlasCell = 32;     // texels a side; piece i owns cell (i mod 12, i div 12)
constexpr int kAtlasWidth = 384;   // 12 cells
constexpr int kAtlasHeight = 256;  // 8 cells
static_assert((kAtlasWidth / kAtlasCell) * (kAtlasHeight / kAtlasCell) == kDebrisPieces, "one atlas cell per piece");

struct DebrisTargets {
    RenderTarget state[kStateTextures][2];
    RenderTarget atlas[2];
    int index = 0;  // current half; the simulation reads it and writes the other

    // All ten or nothing: the simulation runs only on the whole set.
    bool allocated() const;
    // Creates the ten textures and clears them to zero (every piece dead). On failure releases
    // whatever it made.
    bool create();
    void release();

    RenderTarget& currentState(int stage) { return state[stage][index]; }
    RenderTarget& nextState(int stage) { return state[stage][index ^ 1]; }
    RenderTarget& currentAtlas() { return atlas[index]; }
    RenderTarget& nextAtlas() { return atlas[index ^ 1]; }
    void flip() { index ^= 1; }
};

}  // namespace orvo
