// Banner, the framework's field uniforms with their accessors, the coordinate helpers and the
// body-motion functions.
#include "shaders/common_library_sections.h"

namespace orvo::shaders::common {

const char* const kBanner = "// OrvoFX common\n";

// Field textures are read with the effect coordinate uv directly (no maxUV) and every accessor
// clamps it to the picture first.
const char* const kUniformsAndAccessors = R"glsl(uniform vec2 maxUV;
uniform sampler2D maskField;      // r mask, g small blur, b large blur, a luma
uniform vec2 fieldTexel;          // one mask-field texel in uv
uniform float beatClock;          // host bars elapsed
uniform sampler2D motionField;    // r history, g raw motion, b luma
uniform sampler2D physField;      // rg body velocity (uv/s), ba spring displacement (uv)
uniform sampler2D stateTex;
uniform vec2 stateTexel;
uniform float stateDt;            // seconds since the previous frame
uniform int stateIter;
uniform sampler2D echoTex0;       // past frames, newest first
uniform sampler2D echoTex1;
uniform sampler2D echoTex2;
uniform sampler2D echoTex3;
uniform vec4 echoAge;             // seconds, x for echoTex0 .. w for echoTex3
uniform int echoCount;
uniform sampler2D preTex;
uniform vec2 preTexel;
uniform sampler2D driftField;     // rg: flowDriftAt(toP(uv), time * Flow), once a frame
uniform sampler2D reliefField;    // r: the relief height, a five-tap cross of luma(srcRGB), once a frame

vec4 motionAt(vec2 p) { return texture(motionField, clamp(p, 0.0, 1.0)); }
vec2 bodyVel(vec2 p) { return texture(physField, clamp(p, 0.0, 1.0)).rg; }
vec2 inertiaD(vec2 p) { return texture(physField, clamp(p, 0.0, 1.0)).ba; }
vec4 echoAt(int i, vec2 p) {
    vec2 q = clamp(p, 0.0, 1.0);
    if (i == 0) return texture(echoTex0, q);
    if (i == 1) return texture(echoTex1, q);
    if (i == 2) return texture(echoTex2, q);
    return texture(echoTex3, q);
}
// The texel under p in a texture of the given level-0 size, never outside it.
ivec2 _cellIndex(vec2 p, ivec2 size) {
    return clamp(ivec2(clamp(p, 0.0, 1.0) * vec2(size)), ivec2(0), size - 1);
}
vec4 stateAt(vec2 p) { return texture(stateTex, clamp(p, 0.0, 1.0)); }
vec4 stateCell(vec2 p) { return texelFetch(stateTex, _cellIndex(p, textureSize(stateTex, 0)), 0); }
vec4 preAt(vec2 p) { return texture(preTex, clamp(p, 0.0, 1.0)); }
vec4 preCell(vec2 p) { return texelFetch(preTex, _cellIndex(p, textureSize(preTex, 0)), 0); }
// The frame's flow drift at p, for the phase time * Flow (time alone without a Flow parameter):
// written on a grid of the field's size by a pass of its own, read bilinearly.
vec2 flowDrift(vec2 p) { return texture(driftField, clamp(p, 0.0, 1.0)).rg; }
// The frame's relief height at p: luma(srcRGB) at p twice and at four taps mix(1, 9, Smooth) pixels
// away (1 without a Smooth parameter), over six. Written at the main pass's resolution by a pass
// of its own and read bilinearly.
float reliefHeight(vec2 p) {
    vec2 t = texture(reliefField, clamp(p, 0.0, 1.0)).rg;
    return t.y > 1e-4 ? t.x / t.y : 0.0;
}
)glsl";

// P space is (uv.x * ASPECT, uv.y): isotropic on screen, one unit high.
const char* const kConstantsAndCoordinates = R"glsl(#define PI 3.14159265359
#define TAU 6.28318530718
float ASPECT() { return resolution.x / max(resolution.y, 1.0); }
float PX() { return 1.0 / max(resolution.y, 1.0); }
vec2 toP(vec2 uv) { return vec2(uv.x * ASPECT(), uv.y); }
vec2 toUV(vec2 P) { return vec2(P.x / ASPECT(), P.y); }
mat2 rot2(float a) {
    float c = cos(a);
    float s = sin(a);
    return mat2(c, s, -s, c);
}
)glsl";

// Body motion in aspect space (P units): velocity with its gain of 1.6, and the spring's lag and
// overshoot scaled by the framework's Inertia parameter.
const char* const kPhysics = R"glsl(vec2 bodyVelP(vec2 p) {
    vec2 v = bodyVel(p) * 1.6;
    return vec2(v.x * ASPECT(), v.y);
}
vec2 inertiaP(vec2 p) {
    vec2 d = inertiaD(p);
    return vec2(d.x * ASPECT(), d.y) * Inertia;
}
)glsl";

}  // namespace orvo::shaders::common
