// What a frame decides about the debris before it draws: whether it runs, which material row,
// and the per-frame values the three debris programs take. Pure functions, tested without GL.
#pragma once

#include "debris/material_table.h"
#include "pipeline/frame_context.h"

#include <cstdint>

namespace orvo {

// The Material option: 0 "None" (off), 1 "Auto" (the effect's autoMaterial), 2..11 rows 0..9.
int materialOption(float value);
// Material not "None" and Debris above 0.001; the set-up still has to succeed.
bool debrisWanted(const FrameParams& params);
// Row for an option value, clamped to 0..9.
int materialRow(int option, int autoMaterial);

// Debris clock in seconds, wrapping at 4096 so a float keeps its precision.
float advanceDebrisClock(float ptime, float dt);
// ((counter mod 9973) * 0.61803 + 1): a different hash offset every frame, repeating after 9973.
float debrisSeed(std::uint32_t counter);
// W / H of the debris source target; 1.7778 while it has no height.
float debrisAspect(int width, int height);

// Moves only on active frames; kept across GL de-initialisation.
struct DebrisClock {
    float ptime = 0.0f;
    std::uint32_t counter = 0;
};

// Every value the simulation, atlas and render programs take on one frame.
struct DebrisUniforms {
    int row = 0;
    const DebrisMaterial* material = &kMaterialTable[0];
    float dt = kDefaultTimeStep;  // simulation dt and render lastDt
    float amount = 0.0f;
    float inertia = 1.0f;
    float seed = 1.0f;
    float aspect = 1.7778f;
    float useMotion = 0.0f;
    float mCollide = 1.0f;        // Collide times the row's mCollide
    float mFloor = 1.0f;          // Ground
    float ptime = 0.0f;
};

// An active frame: advances the clock and the frame counter, then gathers the uniforms for a
// debris source target of the given size.
DebrisUniforms beginActiveFrame(const FrameParams& params, int autoMaterial, bool motionPass, float dt,
                                Size source, DebrisClock& clock);

}  // namespace orvo
