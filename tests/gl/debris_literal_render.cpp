// The debris render program as one plain loop: every pixel visits all 96 pieces, casting each
// one's floor shadow before its reach test, reads its light and shades each piece it reaches in
// full. Kept word for word from before the binned pass was made cheaper, as the reference that
// pass is compared with; only the hash text is shared, since both use the same.
#include "debris_literal_render.h"

#include "debris/debris_hash.h"

namespace orvo::test {

namespace {

// The #version line must be the first line of the program, so literalDebrisRenderFragment puts
// this piece first. The four state textures hold one texel per piece, fetched at (k, 0). The code
// below reads s0 as position x, y and velocity z, w, s1.x as life and s1.z as angle, s2.x as birth
// size and s2.y as phase, and s3.x as depth and s3.z as tilt.
const char* const kLiteralUniforms = R"(#version 410 core
in vec2 uv;
out vec4 fragColor;

uniform sampler2D fxTex;
uniform sampler2D atlasTex;
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;

uniform float aspect;
uniform float ptime;
uniform float mLife;
uniform float lastDt;
uniform float mStretch;
uniform float mExpand;
uniform float mTwinkle;
uniform float mAdditive;
uniform float mQuant;
uniform float mFlutA;
uniform float mFlutW;
uniform int mShape;
uniform usampler2D binTex;  // tile masks (debris_bins.h); the row above the tiles: shadow casters
uniform vec2 viewSize;      // output viewport, pixels
)";

// Depth z = s3.x scales each piece about the frame centre C. For example, z = 0 gives persp 1, z =
// 2 gives 0.5 and z = -1 gives 2. The max with 0.35 keeps the divisor positive for any z at or
// below -1.65. ext is the radius overPiece tests before it fetches s1 or shades anything. With sz0
// = 0.05, no stretch, expansion or flutter, and the piece at rest, ext = 0.05 * 1.7 = 0.085. Speed
// and flutter widen it so a smeared or swaying piece is not cut off at the edge of its disc.
const char* const kLiteralReach = R"(
const float DCAM = 2.0;  // camera distance, frame heights

// A piece as the camera sees it.
struct Projected {
    float persp;  // nearer is bigger
    vec2 cp;      // centre, P space
    vec2 vP;      // velocity, P space per second
    float spd;
    float sz0;    // size at birth, projected
    float ext;    // reach: the piece draws nothing farther than this from cp
};

Projected projectPiece(vec4 s0, vec4 s2, vec4 s3)
{
    Projected p;
    vec2 C = vec2(aspect * 0.5, 0.5);
    p.persp = DCAM / max(DCAM + s3.x, 0.35);
    p.cp = C + (vec2(s0.x * aspect, s0.y) - C) * p.persp;
    p.vP = vec2(s0.z * aspect, s0.w) * p.persp;
    p.spd = length(p.vP);
    p.sz0 = s2.x * p.persp;
    p.ext = p.sz0 * (1.0 + mStretch * p.spd * 8.0) * (1.0 + mExpand) * 1.7 + mFlutA * 0.2 + p.spd * lastDt * 1.5;
    return p;
}
)";

// |Lk| is about 0.985, so dif = abs(dot(n, Lk)) peaks a little below 1. The reflections computed
// in the tail are mirrored about n and keep that length. The head is split from the tail so that
// the shared hash text can sit between them. Lk must be declared before dropColour, and h21 must
// be declared before shadePiece calls it.
const char* const kLiteralShadingHead = R"(
const vec3 Lk = vec3(-0.4472, 0.6202, 0.6202);   // key light, upper left toward the viewer; not unit length

)";

const char* const kLiteralShadingTail = R"(
vec3 unpm(vec4 c, vec3 d) { return c.a > 0.001 ? c.rgb / c.a : d; }

float satan(float y, float x) { return abs(x) + abs(y) < 1e-20 ? 0.0 : atan(y, x); }

// The atlas at a cell-local point t (0..1) of the cell tile.
vec4 atlasAt(vec2 tile, vec2 t) { return texture(atlasTex, (tile + t) / DEBRIS_ATLAS_CELLS); }

float flakeCoverage(vec2 lf, float fore, float ph, out float thick)
{
    float th = satan(lf.y, lf.x);
    float rr = 0.72 + 0.14 * sin(th * 3.0 + ph) + 0.08 * sin(th * 5.0 + ph * 1.7);
    float r = length(lf);
    thick = smoothstep(rr - 0.12 - (1.0 - fore) * 0.25, rr - 0.04, r) * 0.35;
    return 1.0 - smoothstep(rr - 0.06, rr, r);
}

float polygonCoverage(vec2 lf, float fore, float ph, out float thick)
{
    float nn = 3.0 + floor(fract(ph * 0.37) * 3.0);
    float th = satan(lf.y, lf.x) + ph;
    float rp = 0.82 * cos(3.14159 / nn) / cos(mod(th, 6.28318 / nn) - 3.14159 / nn);
    float r = length(lf);
    thick = smoothstep(rp - 0.1 - (1.0 - fore) * 0.35, rp - 0.02, r);
    return 1.0 - smoothstep(rp - 0.03, rp, r);
}

float leafCoverage(vec2 lf, out float thick)
{
    float w = 0.42 * pow(max(1.0 - lf.y * lf.y, 0.0), 0.7);
    float ax = abs(lf.x);
    thick = smoothstep(w - 0.1, w - 0.02, ax) * 0.25;
    return (1.0 - smoothstep(w - 0.05, w, ax)) * step(abs(lf.y), 1.0);
}

// A small shaded sphere stretched along the travel: clear body, bright rim reflecting the room.
vec4 dropColour(vec2 dp, vec2 vP, float spd, float sz, float blurLen, vec3 body, vec3 env, out float m)
{
    vec2 e = spd > 1e-4 ? vP / spd : vec2(0.0, -1.0);
    vec2 q = vec2(dot(dp, e), e.x * dp.y - e.y * dp.x) / sz;
    q.x /= 1.0 + mStretch * spd * 8.0 + blurLen;
    m = 1.0 - smoothstep(0.85, 1.0, length(q));
    vec3 nd = vec3(q * 0.9, sqrt(max(1.0 - dot(q, q) * 0.81, 0.0)));
    float fr = (1.0 - nd.z) * (1.0 - nd.z) * (1.0 - nd.z);
    vec3 col = mix(body * 1.05 + 0.08, env + body * 0.6 + 0.25, fr);
    col += vec3(1.0) * pow(max(reflect(-Lk, nd).z, 0.0), 50.0) * 1.6;
    return vec4(col, 0.85 + 0.15 * fr);
}

// Three soft lobes rolling round each other.
float cloudCoverage(vec2 l, float age, float ph)
{
    float rot = age * (0.6 + 0.4 * fract(ph));
    vec2 o1 = vec2(cos(ph + rot), sin(ph + rot)) * 0.45;
    vec2 o2 = vec2(cos(ph * 1.7 - rot), sin(ph * 1.7 - rot)) * 0.4;
    float r = length(l);
    return (exp(-r * r * 2.2) + 0.7 * exp(-dot(l - o1, l - o1) * 3.0) + 0.6 * exp(-dot(l - o2, l - o2) * 3.5)) * 0.32;
}

// A point of light with a cross flare.
float lightCoverage(vec2 l, float ph)
{
    float r = length(l);
    float tw = 0.55 + 0.45 * sin(ptime * (14.0 + 10.0 * fract(ph)) + ph * 5.0);
    float flare = exp(-abs(l.x) * 22.0) * exp(-l.y * l.y * 1.5) + exp(-abs(l.y) * 22.0) * exp(-l.x * l.x * 1.5);
    return (exp(-r * r * 14.0) + flare * 0.5) * mix(1.0, tw, mTwinkle);
}

// A streak behind the head of the spark, along its travel.
float sparkCoverage(vec2 dp, vec2 vP, float spd, float sz, float blurLen, float ph)
{
    vec2 e = spd > 1e-4 ? vP / spd : vec2(0.0, 1.0);
    vec2 q = vec2(dot(dp, e), e.x * dp.y - e.y * dp.x) / sz;
    float len = 1.0 + mStretch * spd * 14.0 + blurLen;
    float along = clamp(q.x / len, -1.0, 0.3);
    float m = exp(-q.y * q.y * 6.0) * smoothstep(-1.0, -0.2, along) * (1.0 - smoothstep(0.0, 0.3, q.x / len));
    return m * mix(1.0, 0.7 + 0.3 * sin(ptime * 30.0 + ph * 7.0), mTwinkle);
}

// Colour c (premultiplied), coverage m and emissive share of piece k in this pixel. False when
// the piece does not show here at all (a blinking pixel block).
bool shadePiece(int k, int shape, vec2 P, vec2 dp0, vec2 cp, vec2 vP, float spd, float sz0, float persp,
                vec4 s0, vec4 s1, vec4 s2, vec4 s3, vec3 env, vec3 floorLight,
                out vec4 c, out float m, out float emissive)
{
    float i = float(k);
    float life = s1.x;
    float ph = s2.y;
    float age = (1.0 - life) * mLife;
    float endB = 1.0 - smoothstep(0.0, 0.5, life);  // the last part of life: melt into a blur
    float sz = sz0 * (1.0 + mExpand * (1.0 - life)) * (1.0 + 0.35 * endB);

    vec2 dp = dp0 - vec2(mFlutA / max(mFlutW, 0.001) * sin(mFlutW * age + ph), 0.0) * persp;
    float blurLen = spd * lastDt * 0.5 / max(sz, 1e-4);
    if (spd > 1e-4 && shape != 3 && shape != 6) {
        // One frame of shutter: squeeze the piece along its travel.
        vec2 e = vP / spd;
        dp -= e * dot(dp, e) * (1.0 - 1.0 / (1.0 + blurLen));
    }
    if (mQuant > 0.5) {
        float q = max(sz, 0.004);
        dp = P - (floor(cp / q) + 0.5) * q;
    }

    bool flutter = mFlutW > 0.0;
    float a = s1.z + (flutter ? 0.7 * sin(mFlutW * age + ph * 1.3) : 0.0);
    float tl = s3.z + (flutter ? 0.9 * sin(mFlutW * 0.7 * age + ph) : 0.0);
    float ct = cos(tl);
    float fore = max(abs(ct), shape == 2 ? 0.38 : 0.2);  // leaves glide mostly face-on
    float ca = cos(a), sa = sin(a);
    vec2 l = vec2(ca * dp.x + sa * dp.y, -sa * dp.x + ca * dp.y) / sz;
    vec2 lf = vec2(l.x / fore, l.y);
    float st = sin(tl);
    vec3 n = normalize(vec3(ca * st, sa * st, ct));
    float dif = abs(dot(n, Lk));
    float backside = ct < 0.0 ? 0.62 : 1.0;

    vec2 tile = vec2(float(k % 12), float(k / 12));
    vec2 tuv = clamp(lf * 0.5 + 0.5, 0.02, 0.98);
    emissive = 0.0;
    float thick = 0.0;  // how much of the side face shows
    if (shape == 0) {
        m = flakeCoverage(lf, fore, ph, thick);
        c = atlasAt(tile, tuv);
    } else if (shape == 1) {
        m = polygonCoverage(lf, fore, ph, thick);
        c = atlasAt(tile, tuv);
        c.rgb += 0.3 * thick * c.a;  // the cut edge catches light
    } else if (shape == 2) {
        m = leafCoverage(lf, thick);
        c = atlasAt(tile, tuv);
        c.rgb *= 0.85 + 0.3 * smoothstep(-0.4, 0.4, lf.x);
        c.rgb += vec3(0.12, 0.14, 0.05) * exp(-lf.x * lf.x * 90.0) * c.a;  // midrib
    } else if (shape == 3) {
        vec3 body = unpm(atlasAt(tile, vec2(0.5)), vec3(0.6));
        c = dropColour(dp, vP, spd, sz, blurLen, body, env, m);
    } else if (shape == 4) {
        m = cloudCoverage(l, age, ph);
        c = vec4(unpm(atlasAt(tile, clamp(l * 0.15 + 0.5, 0.02, 0.98)), vec3(0.5)), 1.0);
        emissive = mAdditive;
    } else if (shape == 5) {
        m = lightCoverage(l, ph);
        c = vec4(mix(unpm(atlasAt(tile, vec2(0.5)), vec3(1.0)), vec3(1.0), 0.35) * 1.6, 1.0);
        emissive = 1.0;
    } else if (shape == 6) {
        m = sparkCoverage(dp, vP, spd, sz, blurLen, ph);
        float cool = smoothstep(0.0, 1.0, age / max(mLife, 0.001));  // white through orange to red
        vec3 hot = mix(unpm(atlasAt(tile, vec2(0.5)), vec3(1.0, 0.7, 0.3)), vec3(1.0, 0.95, 0.8), 0.4) * 1.8;
        c = vec4(mix(hot, vec3(1.0, 0.35, 0.08), cool * 0.6), 1.0);
        emissive = 1.0;
    } else if (shape == 7) {
        m = 1.0 - smoothstep(0.7, 1.0, length(l));
        c = vec4(unpm(atlasAt(tile, vec2(0.5)), vec3(0.7)) * (0.8 + 0.4 * h21(vec2(i, 3.0))), 1.0);
    } else {
        // Pixel block: blinks out in about 18 % of the fifteenth-of-a-second slots.
        if (h21(vec2(i, floor(ptime * 15.0))) < 0.18) return false;
        vec2 lq = dp / sz;
        float mx = max(abs(lq.x), abs(lq.y));
        m = mx <= 0.7 ? 1.0 : 0.0;
        thick = mx >= 0.55 ? 0.4 : 0.0;
        c = atlasAt(tile, clamp(lq * 0.5 + 0.5, 0.02, 0.98));
    }

    if (emissive < 0.5 && shape != 3) {
        vec3 alb = unpm(c, vec3(0.5));
        vec3 floorBounce = floorLight * exp(-max(s0.y - 0.03, 0.0) * 10.0);
        vec3 col = alb * (0.34 + 0.8 * dif) * backside + env * alb * 0.45 + floorBounce * alb;
        col = mix(col, col * 0.55, thick);  // the side is in shade
        if (shape == 1 || shape == 8) col += vec3(1.0) * pow(max(reflect(-Lk, n).z, 0.0), 40.0) * 0.8;
        c = vec4(min(col, vec3(1.0)) * c.a, c.a);
    }
    c.rgb *= 0.72 + 0.56 * fract(ph * 3.17);  // each piece a little brighter or darker

    if (shape == 4) {
        float grow = 1.0 + mExpand * (1.0 - life);  // a gas keeps its mass over a bigger area
        m /= grow * grow;
    } else if (shape == 5) {
        m += 0.18 / (1.0 + dot(l, l) * 10.0);  // inverse-square halo
    }

    float rb = length(lf);
    float blob = exp(-rb * rb * 1.6) * 0.85;
    m = mix(m, min(m, blob) + blob * 0.35, endB) * (1.0 - 0.85 * endB);

    float z = s3.x;
    float dof = clamp(abs(z) * 0.35, 0.0, 0.6);
    m *= 1.0 - dof * 0.35;
    if (z > 0.0) c.rgb *= 1.0 - clamp(z * 0.18, 0.0, 0.45);  // far pieces are dimmer
    m *= smoothstep(0.0, 0.3, life) / (1.0 + blurLen * 0.3);
    return true;
}

// What every piece shares in this pixel.
struct Pixel {
    vec4 f;           // the effect picture
    vec2 P;
    int shape;
    vec3 env;         // light from the surroundings
    vec3 floorLight;  // light bounced up from the floor
};

Pixel thisPixel()
{
    Pixel px;
    px.f = texture(fxTex, uv);
    px.P = vec2(uv.x * aspect, uv.y);
#ifdef PIECE_SHAPE
    px.shape = PIECE_SHAPE;  // a program of its own per shape: no other shape's code runs
#else
    px.shape = (mShape >= 0 && mShape <= 7) ? mShape : 8;
#endif
    vec4 envS = texture(fxTex, uv + vec2(0.05 / aspect, 0.0)) + texture(fxTex, uv - vec2(0.05 / aspect, 0.0)) +
                texture(fxTex, uv + vec2(0.0, 0.05)) + texture(fxTex, uv - vec2(0.0, 0.05));
    px.env = unpm(envS * 0.25, vec3(0.0)) * min(envS.a * 0.25 + 0.15, 1.0);
    px.floorLight = unpm(texture(fxTex, vec2(uv.x, 0.04)), px.env) * 0.25;
    return px;
}

// The premultiplied layers of one pixel, each later piece over the earlier ones of its layer.
struct Layers {
    vec4 front;
    vec4 back;
    vec3 glowF;
    vec3 glowB;
};

// The soft shadow a piece with projection p casts on the floor line at P (before its life
// counts), hgt being its height above the line.
float floorShadowOf(Projected p, float hgt, vec2 P)
{
    vec2 sp = vec2(P.x - p.cp.x, (P.y - 0.03) * 5.0);
    return exp(-dot(sp, sp) / max(p.sz0 * p.sz0 * 2.0, 1e-6)) * exp(-max(hgt, 0.0) * 12.0) * 0.5;
}

// Piece k over the layers of this pixel, when the pixel lies within its reach and it lives.
void overPiece(int k, Pixel px, vec4 s0, vec4 s2, vec4 s3, Projected p, inout Layers layers)
{
    vec2 dp0 = px.P - p.cp;
    if (dot(dp0, dp0) > p.ext * p.ext) return;
    vec4 s1 = texelFetch(s1Tex, ivec2(k, 0), 0);
    if (s1.x <= 0.0) return;

    vec4 c;
    float m;
    float emissive;
    if (!shadePiece(k, px.shape, px.P, dp0, p.cp, p.vP, p.spd, p.sz0, p.persp, s0, s1, s2, s3, px.env,
                    px.floorLight, c, m, emissive))
        return;
    if (m <= 0.001) return;

    bool inFront = s3.x < -0.05;  // flying at the camera: in front of the body
    if (emissive > 0.0) {
        vec3 glow = c.rgb * m * emissive;
        if (inFront) layers.glowF += glow;
        else layers.glowB += glow;
        c *= 1.0 - emissive;
    }
    c *= m;
    if (inFront) layers.front = c + layers.front * (1.0 - c.a);
    else layers.back = c + layers.back * (1.0 - c.a);
}

vec4 composite(vec4 f, Layers layers, float floorShadow)
{
    vec4 gB = vec4(layers.glowB, clamp(max(max(layers.glowB.r, layers.glowB.g), layers.glowB.b), 0.0, 1.0));
    vec4 gF = vec4(layers.glowF, clamp(max(max(layers.glowF.r, layers.glowF.g), layers.glowF.b), 0.0, 1.0));
    vec4 behind = layers.back + gB * (1.0 - layers.back.a);
    behind += vec4(0.0, 0.0, 0.0, floorShadow) * (1.0 - behind.a);
    vec4 res = f + behind * (1.0 - f.a);  // behind the picture: shows only where it is not opaque
    vec4 infront = layers.front + gF * (1.0 - layers.front.a);
    vec4 o = infront + res * (1.0 - infront.a);
    o.a = clamp(o.a, 0.0, 1.0);
    return vec4(clamp(o.rgb, vec3(0.0), vec3(o.a)), o.a);
}
)";

const char* const kLiteralMain = R"(
void main()
{
    Pixel px = thisPixel();
    bool shadowRow = uv.y < 0.08;

    Layers layers = Layers(vec4(0.0), vec4(0.0), vec3(0.0), vec3(0.0));
    float floorShadow = 0.0;
    for (int k = 0; k < DEBRIS_PIECES; ++k) {
        ivec2 texel = ivec2(k, 0);
        vec4 s0 = texelFetch(s0Tex, texel, 0);
        vec4 s2 = texelFetch(s2Tex, texel, 0);
        vec4 s3 = texelFetch(s3Tex, texel, 0);
        Projected p = projectPiece(s0, s2, s3);
        float hgt = s0.y - 0.03;
        if (shadowRow && hgt < 0.2) {
            float alive = texelFetch(s1Tex, texel, 0).x >= 0.001 ? 1.0 : 0.0;
            floorShadow = max(floorShadow, floorShadowOf(p, hgt, px.P) * alive);
        }
        overPiece(k, px, s0, s2, s3, p, layers);
    }
    fragColor = composite(px.f, layers, floorShadow);
}
)";

}  // namespace

// The function-local static is built once, on the first call; C++ makes that initialisation
// thread-safe. Later calls return the same string, and the reference stays valid until the program
// ends.
const std::string& literalDebrisRenderFragment() {
    // The order is fixed by the declarations. The uniforms and #version come first. The reach
    // piece defines DCAM and Projected, which floorShadowOf and overPiece take. The head defines
    // Lk for dropColour and shadePiece. The hash supplies h21 to shadePiece before the tail uses
    // it, and main comes last because it calls thisPixel, overPiece and composite. Moving any
    // piece ahead of what it uses stops the program from compiling.
    static const std::string text = std::string(kLiteralUniforms) + kLiteralReach + kLiteralShadingHead +
                                    kDebrisHashGlsl + kLiteralShadingTail + kLiteralMain;
    // Callers may hold this reference for the whole run.
    return text;
}

}  // namespace orvo::test
