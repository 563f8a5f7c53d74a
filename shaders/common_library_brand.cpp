// Brand kit: editable text lines and a logo picture that an effect can draw inside its look, or
// anchored to the screen over the finished output when built with brand support.
#include "shaders/common_library_sections.h"

namespace orvo::shaders::common {

// Text positions are in P space (aspect units, one unit the picture height); a line's local
// coordinate q runs 0..width across it and 0..1 from its bottom to its top, in line heights.
// Placements: 0 off, 1 "With Text", 2 top left, 3 top right, 4 bottom left, 5 bottom right,
// 6 centre.
const char* const kBrandKit = R"glsl(uniform sampler2D brandTex;       // one text line per row, coverage in red
uniform vec4 brandRow[16];        // used width in u, top v, bottom v, width in line heights
uniform int brandLines;
uniform sampler2D brandLogo;      // premultiplied, mipmapped
uniform vec4 brandLogoInfo;       // loaded, aspect, placement, opacity
uniform vec4 brandLogoPos;        // offset x, y (screen fractions), size, line spacing

float brandW(int k) { return (k >= 0 && k < brandLines && k < 16) ? brandRow[k].w : 0.0; }
float brandInk(int k, vec2 q) {
    float w = brandW(k);
    if (w <= 0.0 || q.x < 0.0 || q.x > w || q.y < 0.0 || q.y > 1.0) return 0.0;
    vec4 row = brandRow[k];
    return texture(brandTex, vec2(q.x / w * row.x, mix(row.z, row.y, q.y))).r;
}
float brandText(int k, vec2 p, vec2 origin, float height) {
    return brandInk(k, (p - origin) / max(height, 1e-6));
}
bool brandHasLogo() { return brandLogoInfo.x > 0.5; }
bool brandWithText() { return brandHasLogo() && abs(brandLogoInfo.z - 1.0) < 0.5; }
float brandLogoAsp() { return max(brandLogoInfo.y, 0.05); }
vec4 brandLogoPML(vec2 q, float lod) {
    if (any(lessThan(q, vec2(0.0))) || any(greaterThan(q, vec2(1.0)))) return vec4(0.0);
    return textureLod(brandLogo, q, lod) * clamp(brandLogoInfo.w, 0.0, 1.0);
}
// Mip level at which one logo texel covers about one pixel of a box this high (P units).
float brandLogoLod(float height) {
    float texels = float(textureSize(brandLogo, 0).y);
    float pixels = max(height * resolution.y, 1.0);
    return max(log2(max(texels / pixels, 1.0)), 0.0);
}
vec4 brandLogoPM(vec2 q, float height) { return brandLogoPML(q, brandLogoLod(height)); }
vec4 brandLogoAt(vec2 p, vec2 origin, float height) {
    vec2 box = vec2(height * brandLogoAsp(), height);
    return brandLogoPM((p - origin) / max(box, vec2(1e-6)), height);
}
float brandLogoGap(float height) { return 0.3 * height; }
vec4 brandLogoBeside(int k, vec2 p, vec2 origin, float height) {
    return brandLogoAt(p, origin - vec2(height * brandLogoAsp() + brandLogoGap(height), 0.0), height);
}
vec4 brandLogoAfter(int k, vec2 p, vec2 origin, float height) {
    return brandLogoAt(p, origin + vec2(brandW(k) * height + brandLogoGap(height), 0.0), height);
}
float brandL(int k, vec2 p, vec2 origin, float height) { return brandText(k, p, origin, height); }
float brandR(int k, vec2 p, vec2 origin, float height) {
    return brandText(k, p, origin - vec2(brandW(k) * height, 0.0), height);
}
float brandC(int k, vec2 p, vec2 origin, float height) {
    return brandText(k, p, origin - vec2(0.5 * brandW(k) * height, 0.0), height);
}
// Bold: the line smeared over a few hundredths of its height.
float brandLB(int k, vec2 p, vec2 origin, float height) {
    vec2 d = vec2(0.035 * height, 0.0);
    return max(brandL(k, p, origin, height), max(brandL(k, p - d, origin, height), brandL(k, p + d, origin, height)));
}
float brandRB(int k, vec2 p, vec2 origin, float height) {
    vec2 d = vec2(0.035 * height, 0.0);
    return max(brandR(k, p, origin, height), max(brandR(k, p - d, origin, height), brandR(k, p + d, origin, height)));
}
// The logo over the finished premultiplied output, anchored to a corner or the centre.
vec4 brandScreen(vec4 col, vec2 uv) {
    float placement = floor(brandLogoInfo.z + 0.5);
    if (!brandHasLogo() || placement < 2.0 || placement > 6.0) return col;
    float height = max(brandLogoPos.z, 0.0);
    float width = height * brandLogoAsp();
    vec2 margin = brandLogoPos.xy * vec2(ASPECT(), 1.0);
    vec2 origin;
    if (placement == 2.0) origin = vec2(margin.x, 1.0 - margin.y - height);
    else if (placement == 3.0) origin = vec2(ASPECT() - margin.x - width, 1.0 - margin.y - height);
    else if (placement == 4.0) origin = margin;
    else if (placement == 5.0) origin = vec2(ASPECT() - margin.x - width, margin.y);
    else origin = vec2(0.5 * (ASPECT() - width), 0.5 * (1.0 - height)) + margin;
    return over(brandLogoAt(toP(uv), origin, height), col);
}
)glsl";

}  // namespace orvo::shaders::common
