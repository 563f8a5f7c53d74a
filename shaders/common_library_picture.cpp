// Luma, input and mask access, field gradients, colour helpers and premultiplied output.
#include "shaders/common_library_sections.h"

namespace orvo::shaders::common {

// Rec. 601 weights, on straight colour.
const char* const kLuma = R"glsl(float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
)glsl";

// The input texture holds the picture in its lower-left maxUV corner; straight colour is black
// where the coverage is too small to divide by.
const char* const kInputAccess = R"glsl(vec4 srcPM(vec2 p) { return texture(inputTexture, clamp(p, 0.0, 1.0) * maxUV); }
vec3 srcRGB(vec2 p) {
    vec4 c = srcPM(p);
    return c.a > 1e-4 ? c.rgb / c.a : vec3(0.0);
}
// Scope 0 "Full Frame", 1 "Person"; Mask_Source 0 "Alpha (OrvoAlpha)", 1 "Luma Key".
float maskAt(vec2 p) {
    vec4 c = srcPM(p);
    if (Scope < 0.5) return 1.0;
    int source = int(Mask_Source + 0.5);
    if (source == 1) {
        vec3 s = c.a > 1e-4 ? c.rgb / c.a : vec3(0.0);
        return smoothstep(Luma_Key - 0.04, Luma_Key + 0.04, luma(s)) * (c.a < 1e-4 ? 0.0 : 1.0);
    }
    return c.a;
}
vec4 field(vec2 p) { return texture(maskField, clamp(p, 0.0, 1.0)); }
)glsl";

// fieldGrad is in field units per uv unit and points into the person, where the mask is high.
const char* const kFieldGradientAndColour = R"glsl(vec2 fieldGrad(vec2 p, int ch) {
    vec2 e = fieldTexel * 1.5;
    float dx = field(p + vec2(e.x, 0.0))[ch] - field(p - vec2(e.x, 0.0))[ch];
    float dy = field(p + vec2(0.0, e.y))[ch] - field(p - vec2(0.0, e.y))[ch];
    return vec2(dx, dy) / max(2.0 * e, vec2(1e-8));
}
vec3 grad4(float t, vec3 a, vec3 b, vec3 c, vec3 d) {
    t = clamp(t, 0.0, 1.0) * 3.0;
    if (t < 1.0) return mix(a, b, t);
    if (t < 2.0) return mix(b, c, t - 1.0);
    return mix(c, d, t - 2.0);
}
vec3 hex(int h) { return vec3((h >> 16) & 255, (h >> 8) & 255, h & 255) / 255.0; }
)glsl";

// safePM guards every effect output: hosts draw a channel brighter than its alpha as a fringe.
const char* const kOutput = R"glsl(vec4 outPM(vec3 c, float a) {
    a = clamp(a, 0.0, 1.0);
    return vec4(clamp(c, 0.0, 1.0) * a, a);
}
vec4 safePM(vec4 c) {
    if (any(isnan(c)) || any(isinf(c))) return vec4(0.0);
    c = clamp(c, 0.0, 1.0);
    return vec4(min(c.rgb, vec3(c.a)), c.a);
}
vec4 over(vec4 top, vec4 under) { return top + under * (1.0 - top.a); }
// end common
)glsl";

// Lays a premultiplied overlay onto straight colour plus coverage, keeping soft overlay edges
// right over transparent areas.
const char* const kHud = R"glsl(void hudOver(inout vec3 col, inout float alpha, vec4 hud) {
    float na = hud.a + alpha * (1.0 - hud.a);
    if (na > 1e-4) col = (hud.rgb + col * alpha * (1.0 - hud.a)) / na;
    alpha = na;
}
)glsl";

}  // namespace orvo::shaders::common
