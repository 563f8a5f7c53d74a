// Texture units of the effect program and of its pre and state variants: where each sampler the
// framework binds lives. Units 2, 13 and 14 are left to the effect's own code.
#pragma once

#include <GL/glew.h>

namespace orvo {

constexpr GLuint kInputUnit = 0;      // inputTexture
constexpr GLuint kMaskUnit = 1;       // maskField
constexpr GLuint kMotionUnit = 3;     // motionField
constexpr GLuint kPreUnit = 4;        // preTex
constexpr GLuint kPhysicsUnit = 5;    // physField
constexpr GLuint kRevealUnit = 6;     // revealField
constexpr GLuint kDriftUnit = 7;      // driftField
constexpr GLuint kStateUnit = 8;      // stateTex
constexpr GLuint kEchoFirstUnit = 9;  // echoTex0 on unit 9 .. echoTex3 on unit 12
constexpr GLuint kInertiaUnit = 15;   // inertiaField

}  // namespace orvo
