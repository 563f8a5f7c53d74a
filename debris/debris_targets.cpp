/*
 * Allocates, checks and frees the ten debris textures as one set. create first releases, then
 * allocates each half's four state textures and its atlas, stopping at the first failure and
 * releasing everything. On success it clears every texture, so each piece starts dead.
 */
#include "debris/debris_targets.h"

namespace orvo {

bool DebrisTargets::allocated() const {
    for (const auto& pair : state)
        for (const RenderTarget& t : pair)
            if (!t.allocated()) return false;
    return atlas[0].allocated() && atlas[1].allocated();
}

bool DebrisTargets::create() {
    release();
    bool ok = true;
    for (int half = 0; half < 2 && ok; ++half) {
        for (int stage = 0; stage < kStateTextures && ok; ++stage)
            ok = state[stage][half].Allocate(kDebrisPieces, 1, GL_RGBA32F);
        ok = ok && atlas[half].Allocate(kAtlasWidth, kAtlasHeight, GL_RGBA8);
    }
    if (!ok) {
        release();
        return false;
    }
    for (const auto& pair : state)
        for (const RenderTarget& t : pair) clearTarget(t);
    for (const RenderTarget& t : atlas) clearTarget(t);
    return true;
}

void DebrisTargets::release() {
    for (auto& pair : state)
        for (RenderTarget& t : pair) t.Release();
    for (RenderTarget& t : atlas) t.Release();
}

}  // namespace orvo
