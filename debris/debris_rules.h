// The rules the debris programs share with each other and with the C++ that sizes and picks
// them, kept in one place: the floor line, the band of rows the floor shadow falls on, the
// floor shadow itself, the screen tile side and the shape a material value draws. The GLSL text
// is made from these constants and spliced into every debris program that needs it, as the
// pieces' hash is.
#pragma once

#include <string>

namespace orvo {

// The floor: frame heights above the bottom of the frame.
constexpr float kDebrisFloorLine = 0.03f;
// The floor shadow falls on the rows whose centres lie below this share of the frame's height.
constexpr float kDebrisFloorBand = 0.08f;
// Side of a screen tile in output pixels.
constexpr int kDebrisTileSize = 16;
// Material shapes 0 .. 7 draw as themselves; every other value draws this one, the pixel block.
constexpr int kDebrisPixelShape = 8;
inline int renderShape(int mShape) { return mShape >= 0 && mShape < kDebrisPixelShape ? mShape : kDebrisPixelShape; }

// The same in GLSL: FLOOR_LINE, FLOOR_BAND_TOP, TILE, pieceShape(mShape), and floorShadowOf, the
// soft shadow a piece casts on the floor. Needs nothing declared before it.
const std::string& debrisRulesGlsl();

}  // namespace orvo
