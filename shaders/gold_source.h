// GLSL source of the Gold look: the "Velk helpers" section shared by the Velk effects, then the
// gold relief, ramp, rim tube and the effect's main.
#pragma once

namespace orvo::shaders {

// Written as an ordinary effect: main reads i_uv and writes fragColor. It mentions neither the
// body-velocity accessor nor the spring displacement, so the framework moves it with the body.
extern const char* const kGoldSource;

}  // namespace orvo::shaders
