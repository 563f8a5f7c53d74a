// Texture units with a meaning across passes: where each sampler the framework binds on the
// effect program and its pre and state variants lives (units 2, 13 and 14 are left to the
// effect's own code), and the units of the debris render passes. A pass that reads only its own
// inputs declares their units in its descriptor.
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
// Past the sixteen a fragment stage may read at once, but within the units a context has to bind
// on (48 or more in OpenGL 4.1): the main pass reads far fewer than sixteen of them.
constexpr GLuint kReliefUnit = 16;    // reliefField

// The debris render passes (picture, floor band and tiles).
constexpr GLuint kDebrisPictureUnit = 0;  // fxTex: the effect's picture
constexpr GLuint kDebrisAtlasUnit = 1;    // atlasTex
constexpr GLuint kDebrisBinsUnit = 6;     // binTex: the tile masks
constexpr GLuint kDebrisViewUnit = 7;     // viewTex: the pieces' view

}  // namespace orvo
