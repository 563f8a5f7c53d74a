/*
 * Turns a frame's parameters into the debris decision and the per-frame uniforms. debrisWanted
 * gates the frame; beginActiveFrame then advances the caller's DebrisClock and fills
 * DebrisUniforms from the parameters, the material row, the new counter and the source size.
 */
#include "debris/debris_decision.h"

#include <algorithm>
#include <cmath>

namespace orvo {

int materialOption(float value) { return roundHalfAway(value); }

bool debrisWanted(const FrameParams& params) {
    return materialOption(params.material) != 0 && params.debris > 0.001f;
}

int materialRow(int option, int autoMaterial) {
    // Options 0 and 1 both take autoMaterial; option 5 gives row 3, and any row past the table is
    // clamped to its last, kMaterialRows - 1.
    const int row = option > 1 ? option - 2 : autoMaterial;
    return std::clamp(row, 0, kMaterialRows - 1);
}

float advanceDebrisClock(float ptime, float dt) { return std::fmod(ptime + dt, 4096.0f); }

float debrisSeed(std::uint32_t counter) { return static_cast<float>(counter % 9973u) * 0.61803f + 1.0f; }

float debrisAspect(int width, int height) {
    return height < 1 ? 1.7778f : static_cast<float>(width) / static_cast<float>(height);
}

DebrisUniforms beginActiveFrame(const FrameParams& params, int autoMaterial, bool motionPass, float dt,
                                Size source, DebrisClock& clock) {
    clock.ptime = advanceDebrisClock(clock.ptime, dt);
    // The counter is bumped before debrisSeed reads it, so the first active frame is seeded from
    // counter 1.
    ++clock.counter;

    DebrisUniforms u;
    u.row = materialRow(materialOption(params.material), autoMaterial);
    u.material = &kMaterialTable[u.row];
    u.dt = dt;
    u.amount = params.debris;
    u.inertia = params.inertia;
    u.seed = debrisSeed(clock.counter);
    u.aspect = debrisAspect(source.width, source.height);
    u.useMotion = motionPass ? 1.0f : 0.0f;
    u.mCollide = params.collide * u.material->mCollide;
    u.mFloor = params.ground;
    u.ptime = clock.ptime;
    return u;
}

}  // namespace orvo
