/*
 * Holds the Gold effect's fragment shader as one string, which Velk_Gold hands to setupEffect. The
 * compiler joins two raw literals: the Velk helpers, then the gold look. The text uses
 * common-library functions and parameter uniforms it never declares, such as srcPM, reliefHeight,
 * flowDrift, vol3D, Relief and Mix, so it compiles only behind those declarations. In main, SETUP
 * derives uv, colour and luma. A relief gradient sampled around the drifted uv tilts the normal,
 * and its reflection picks a band on the GOLDR ramp. An optional rim tube is laid over that body,
 * and finish blends the result with the input by Mix.
 */
#include "shaders/gold_source.h"

namespace orvo::shaders {

// With the defaults Smooth 0.6, Relief 0.5, Contrast 0.6 and Luma_Gate 0.1, r = mix(1, 9, 0.6) =
// 5.8, so hAt taps 5.8 pixels apart and the gradient spans ±8.7 pixels. The gradient gain is
// mix(2, 12, 0.5) = 7. sh = 0.27 stretches env from 0.27..0.73 to 0..1, and gold fades in as L
// rises from 0.1 to 0.18. An env of 0.5 gives x = 7.5 in GOLDR_at, so i = 7, halfway between stops
// 7 and 8. Rim_3D at its default 0 makes rimTube return zero.
const char* const kGoldSource =
    // Helpers shared by the Velk effects. SETUP declares the locals uv, P (aspect space), tx (one
    // pixel in uv), s4 (premultiplied input), a (its alpha), s (straight colour) and L (its luma);
    // GLSL 4.10 has no line continuation, so the macro stays on one line.
    R"glsl(// Velk helpers
#define SETUP vec2 uv = i_uv / maxUV; vec2 P = toP(uv); vec2 tx = 1.0 / max(resolution, vec2(1.0)); vec4 s4 = srcPM(uv); float a = s4.a; vec3 s = a > 1e-4 ? s4.rgb / a : vec3(0.0); float L = luma(s);
vec3 S(vec2 p) { return srcRGB(p); }
// luma(srcRGB(p)) with one division instead of three.
float LU(vec2 p) {
    vec4 c = srcPM(p);
    return c.a > 1e-4 ? luma(c.rgb) / c.a : 0.0;
}
float tick(float r) { return floor(time * r); }
float grain(float amt) { return (hash21(gl_FragCoord.xy + fract(time * 13.7) * 97.0) - 0.5) * amt; }
vec3 rgb2hsv(vec3 c) {
    vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.bg, K.wz), vec4(c.gb, K.xy), step(c.b, c.g));
    vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + 1e-10)), d / (q.x + 1e-10), q.x);
}
vec3 hsv2rgb(vec3 c) {
    vec3 p = abs(fract(c.x + vec3(0.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
    return c.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), c.y);
}
vec3 hueRGB(float h, float sat) { return hsv2rgb(vec3(fract(h), sat, 1.0)); }
float contrastF(float v, float c) { return clamp((v - 0.5) * (1.0 + 2.0 * c) + 0.5, 0.0, 1.0); }
// Sobel magnitude of the luma, taps r pixels apart.
float edgeMag(vec2 uv, float r) {
    vec2 o = r / max(resolution, vec2(1.0));
    float tl = LU(uv + vec2(-o.x, o.y));
    float tc = LU(uv + vec2(0.0, o.y));
    float tr = LU(uv + vec2(o.x, o.y));
    float ml = LU(uv + vec2(-o.x, 0.0));
    float mr = LU(uv + vec2(o.x, 0.0));
    float bl = LU(uv + vec2(-o.x, -o.y));
    float bc = LU(uv + vec2(0.0, -o.y));
    float br = LU(uv + vec2(o.x, -o.y));
    float gx = (tr + 2.0 * mr + br) - (tl + 2.0 * ml + bl);
    float gy = (tl + 2.0 * tc + tr) - (bl + 2.0 * bc + br);
    return length(vec2(gx, gy));
}
// Centre plus two rings of eight taps, radius r pixels; weights sum to 22.
vec3 blurR(vec2 uv, float r) {
    vec3 sum = 2.0 * S(uv);
    float weight = 2.0;
    for (int i = 0; i < 8; i++) {
        float angle = float(i) * 0.785398 + 0.39;
        vec2 d = vec2(cos(angle), sin(angle)) / max(resolution, vec2(1.0));
        sum += S(uv + d * r) + 1.5 * S(uv + d * r * 0.5);
        weight += 2.5;
    }
    return sum / weight;
}
// Distances in cell units to the nearest and second-nearest feature point.
vec2 vor(vec2 q) {
    vec2 c0 = floor(q);
    float d1 = 9.0;
    float d2 = 9.0;
    for (int oy = -1; oy <= 1; oy++) {
        for (int ox = -1; ox <= 1; ox++) {
            vec2 id = c0 + vec2(float(ox), float(oy));
            float d = length(q - id - hash22(id));
            if (d < d1) {
                d2 = d1;
                d1 = d;
            } else if (d < d2) {
                d2 = d;
            }
        }
    }
    return vec2(d1, d2);
}
// The effect's premultiplied output: straight colour and coverage, volume-shaded and blended
// with the input by Mix.
vec4 finish(vec3 col, float alpha, vec2 uv) {
    vec4 o = srcPM(uv);
    vec3 orig = o.a > 1e-4 ? o.rgb / o.a : vec3(0.0);
    vec3 shaded = clamp(vol3D(clamp(col, 0.0, 1.0), uv, Volume_3D), 0.0, 1.0);
    vec3 c = mix(orig, shaded, Mix);
    float aa = mix(o.a, clamp(alpha, 0.0, 1.0), Mix);
    return safePM(vec4(c * aa, aa));
}
// end Velk helpers
)glsl"
    // The gold look.
    R"glsl(// Relief height: five-tap luma average, taps r pixels apart.
float hAt(vec2 p, float r) {
    vec2 o = r / max(resolution, vec2(1.0));
    return (2.0 * reliefHeight(p) + reliefHeight(p + vec2(o.x, 0.0)) + reliefHeight(p - vec2(o.x, 0.0))
            + reliefHeight(p + vec2(0.0, o.y)) + reliefHeight(p - vec2(0.0, o.y))) / 6.0;
}
// Sixteen stops at k / 15: dark and nearly flat, climbing steeply over the last two.
const vec3 GOLDR[16] = vec3[16](
    vec3(0.095, 0.076, 0.005), vec3(0.097, 0.080, 0.005), vec3(0.098, 0.082, 0.000),
    vec3(0.098, 0.082, 0.000), vec3(0.101, 0.084, 0.005), vec3(0.110, 0.091, 0.002),
    vec3(0.118, 0.095, 0.002), vec3(0.123, 0.100, 0.005), vec3(0.133, 0.104, 0.007),
    vec3(0.145, 0.109, 0.009), vec3(0.161, 0.118, 0.006), vec3(0.178, 0.133, 0.010),
    vec3(0.215, 0.153, 0.008), vec3(0.261, 0.188, 0.023), vec3(0.414, 0.285, 0.023),
    vec3(0.892, 0.804, 0.158));
// A NaN (from a host picture that holds one) survives clamp, and its int is undefined: the index
// is clamped on both sides so it never leaves the array.
vec3 GOLDR_at(float x) {
    x = clamp(x, 0.0, 1.0) * 15.0;
    int i = clamp(int(floor(x)), 0, 14);
    return mix(GOLDR[i], GOLDR[i + 1], x - float(i));
}
// A shaded tube of round cross-section along the silhouette, premultiplied; rimTube3 of the
// common library without the fine noise term.
vec4 rimTube(vec2 uv, float width, vec3 c0, vec3 c1, vec3 hi, float gloss, float inset, float lumpy) {
    if (width <= 0.001) return vec4(0.0);
    float hw = 0.05 + 0.14 * width;
    float cb = 0.5 + 0.2 * inset;
    float b = field(uv).b;
    // The noise moves the tube by less than 0.725 * lumpy: beyond that it cannot show.
    float w0 = 1.0 - abs(b - cb) / hw;
    if (w0 + 0.725 * lumpy <= 0.0) return vec4(0.0);
    vec2 pp = toP(uv);
    float nz = (fbm2(7.0 * pp + vec2(0.0, 0.1 * time)) - 0.5) * lumpy * 1.2
             + (vnoise(30.0 * pp) - 0.5) * lumpy * 0.25;
    float w = w0 + nz;
    if (w <= 0.0) return vec4(0.0);
    vec2 e = fieldTexel * 1.5;
    float wx = abs(field(uv + vec2(e.x, 0.0)).b - cb) - abs(field(uv - vec2(e.x, 0.0)).b - cb);
    float wy = abs(field(uv + vec2(0.0, e.y)).b - cb) - abs(field(uv - vec2(0.0, e.y)).b - cb);
    float prof = sqrt(clamp(w, 0.0, 1.0));
    vec3 N = normalize(vec3(vec2(wx, wy) / hw * 5.0 / max(prof, 0.2) + vec2(nz) * 0.6, 1.0));
    vec3 Ld = normalize(vec3(-0.4, 0.6, 0.7));
    float df = max(dot(N, Ld), 0.0);
    float sp = pow(max(reflect(-Ld, N).z, 0.0), 20.0 + 60.0 * gloss);
    float fr = (1.0 - N.z) * (1.0 - N.z);
    vec3 col = mix(c0, c1, df) * (0.45 + 0.7 * df) + hi * sp * (0.4 + gloss) + c1 * fr * 0.35;
    float al = smoothstep(0.0, 0.15, w);
    return vec4(col * al, al);
}
void main() {
    SETUP
    // Gold only above the luma gate, fully 0.08 above it.
    float m = maskAt(uv) * smoothstep(Luma_Gate, Luma_Gate + 0.08, L);
    float r = mix(1.0, 9.0, Smooth);
    float t = time * Flow;
    // A slow drift of about +-0.005 uv makes the relief flow like liquid (phase t).
    vec2 w = flowDrift(uv);
    vec2 o = vec2(1.5 * r) * tx;
    vec2 g = vec2(hAt(uv + w + vec2(o.x, 0.0), r) - hAt(uv + w - vec2(o.x, 0.0), r),
                  hAt(uv + w + vec2(0.0, o.y), r) - hAt(uv + w - vec2(0.0, o.y), r));
    // The soft mask's gradient points into the person: the normal tilts outwards at the edge.
    vec3 N = normalize(vec3(-g * mix(2.0, 12.0, Relief) - fieldGrad(uv, 1) * 0.004, 1.0));
    vec3 Rv = reflect(vec3(0.0, 0.0, -1.0), N);
    float env = 0.5 + 0.5 * cos(TAU * ((0.35 * Rv.x + 0.9 * Rv.y + 0.5 * L) * Bands * 0.25 + 0.15 * t));
    env = mix(env, smoothstep(-0.05, 0.3, Rv.y), 0.3);
    float sh = 0.45 * Contrast;
    env = smoothstep(sh, 1.0 - sh, env);
    vec3 gold = GOLDR_at(env) * 1.15;
    gold += pow(max(dot(N, normalize(vec3(-0.3, 0.5, 0.8))), 0.0), 60.0) * 0.7;
    vec4 body = outPM(gold * (0.45 + 1.1 * L), m);
    vec4 tube = rimTube(uv, Rim_3D, GOLDR_at(0.55), GOLDR_at(1.0), vec3(1.0, 0.95, 0.8), 0.9, 0.7, 0.5);
    vec4 gres = over(tube, body);
    fragColor = finish(gres.a > 1e-4 ? gres.rgb / gres.a : vec3(0.0), gres.a, uv);
}
)glsl";

}  // namespace orvo::shaders
