/*
 * Builds, once, the GLSL text of the debris rules from the C++ constants, so shaders and host code
 * share one floor line, floor band, tile side and shape fallback. glslFloat turns each float
 * constant into the shortest literal that reads back to the same value. The floor-shadow function
 * is appended as fixed text.
 */
#include "debris/debris_rules.h"

#include <cstdio>
#include <cstdlib>

namespace orvo {

namespace {

// The shortest decimal that reads back as the same float, as a GLSL float literal.
std::string glslFloat(float value) {
    char text[32];
    // Tries 1 to 9 significant digits and keeps the first that strtof reads back to the same
    // float; 9 digits are always enough for a float, and 0.03f already stops at "0.03".
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) break;
    }
    std::string literal = text;
    // %g drops the point for whole numbers, so 16.0f would print as "16", an integer literal in
    // GLSL; text that already holds a point or an exponent is already a float literal.
    if (literal.find_first_of(".e") == std::string::npos) literal += ".0";
    return literal;
}

}  // namespace

const std::string& debrisRulesGlsl() {
    static const std::string text =
        "\n// The debris's shared rules (debris_rules.h).\n"
        "const float FLOOR_LINE = " + glslFloat(kDebrisFloorLine) + ";  // frame heights above the bottom\n"
        "const float FLOOR_BAND_TOP = " + glslFloat(kDebrisFloorBand) + ";  // the floor shadow's rows, share of the height\n"
        "const int TILE = " + std::to_string(kDebrisTileSize) + ";  // screen tile side, output pixels\n"
        "\n"
        "// The shape a material value draws: its own for 0 .. " + std::to_string(kDebrisPixelShape - 1) +
        ", else the pixel block.\n"
        "int pieceShape(int shape) { return (shape >= 0 && shape < " + std::to_string(kDebrisPixelShape) + ") ? shape : " +
        std::to_string(kDebrisPixelShape) + "; }\n" + R"(
// The soft shadow a piece centred at cp (P space), sz0 in size at birth and hgt above the floor
// line, casts at P (before its life counts).
float floorShadowOf(vec2 cp, float sz0, float hgt, vec2 P)
{
    vec2 sp = vec2(P.x - cp.x, (P.y - FLOOR_LINE) * 5.0);
    return exp(-dot(sp, sp) / max(sz0 * sz0 * 2.0, 1e-6)) * exp(-max(hgt, 0.0) * 12.0) * 0.5;
}
)";
    return text;
}

}  // namespace orvo
