/*
 * Builds the debris render programs from GLSL texts and draws the frame's output with them.
 * renderChunks joins each fragment text in a fixed order: uniforms, debris rules, view rows, the
 * shared shading with the piece hash, then one main, with the debris constants and an optional
 * switch define after the version line. The picture programs, one per band, draw the effect
 * picture and, in the floor band, the floor shadow; the tile programs, one per render shape, draw
 * the whole composite over each tile a piece reaches. Descriptors are built once in function
 * statics; runRenderPass draws both bands, then the tiles.
 */
#include "debris/debris_render.h"

#include "debris/debris_fragment_text.h"
#include "debris/debris_hash.h"
#include "debris/debris_rules.h"
#include "debris/debris_view.h"
#include "pipeline/texture_units.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace orvo {

namespace {

// P space: (uv.x * aspect, uv.y), frame height 1. Colours are premultiplied RGBA. Each piece's
// own values come from the view pass (debris_view.h).
const char* const kRenderUniforms = R"(#version 410 core
in vec2 uv;
out vec4 fragColor;

uniform sampler2D fxTex;
uniform sampler2D atlasTex;

uniform float aspect;
uniform float ptime;
uniform float mLife;
uniform float mExpand;
uniform float mTwinkle;
uniform float mAdditive;
uniform float mQuant;
uniform usampler2D binTex;  // tile masks (debris_bins.h); the row above the tiles: shadow casters per column
uniform vec2 viewSize;      // output viewport, pixels
)";

// The shading of one piece in one pixel, the layers it joins and the final composite. Joined
// once at load: the hash text is shared with the simulation program.
const std::string kRenderShading = std::string(R"(
const vec3 Lk = vec3(-0.4472, 0.6202, 0.6202);   // key light, upper left toward the viewer; not unit length

)") + kDebrisHashGlsl + R"(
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

// A small shaded sphere stretched along the travel: its outline, q being the point in the
// sphere's own frame (unit radius), e the direction of travel.
float dropCoverage(vec2 dp, vec2 e, float stretch, float sz, out vec2 q)
{
    q = vec2(dot(dp, e), e.x * dp.y - e.y * dp.x) / sz;
    q.x /= stretch;
    return 1.0 - smoothstep(0.85, 1.0, length(q));
}

// Its colour at q: clear body, bright rim reflecting the room.
vec4 dropColour(vec2 q, vec3 body, vec3 env)
{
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
float sparkCoverage(vec2 dp, vec2 e, float len, float sz, float ph)
{
    vec2 q = vec2(dot(dp, e), e.x * dp.y - e.y * dp.x) / sz;
    float along = clamp(q.x / len, -1.0, 0.3);
    float m = exp(-q.y * q.y * 6.0) * smoothstep(-1.0, -0.2, along) * (1.0 - smoothstep(0.0, 0.3, q.x / len));
    return m * mix(1.0, 0.7 + 0.3 * sin(ptime * 30.0 + ph * 7.0), mTwinkle);
}

// What every piece shares in this pixel.
struct Pixel {
    vec4 f;           // the effect picture
    vec2 P;
    vec3 env;         // light from the surroundings
    vec3 floorLight;  // light bounced up from the floor
};

Pixel thisPixel()
{
    Pixel px;
    px.f = texture(fxTex, uv);
    px.P = vec2(uv.x * aspect, uv.y);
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

// The tile programs: one per piece shape (PIECE_SHAPE), so that no other shape's code runs.
#ifdef PIECE_SHAPE

// A piece that shows in this pixel: what its colour is worked out from.
struct Shown {
    int k;
    float m;         // coverage
    float emissive;  // emissive share
    float thick;     // how much of the side face shows
    vec2 l, lf;      // the piece's own frame, and the same foreshortened
    vec2 q;          // a drop's own frame
    vec2 lq;         // a pixel block's own frame
};

// Piece k in this pixel: true, with its coverage and what its colour needs, when its reach takes
// the pixel in, it lives and shows this frame, and its coverage is over 0.001.
bool coverPiece(int k, Pixel px, out Shown h)
{
    vec4 reach = viewRow(k, VIEW_REACH);
    vec4 frame = viewRow(k, VIEW_FRAME);
    vec4 fade = viewRow(k, VIEW_FADE);
    vec4 travel = viewRow(k, VIEW_TRAVEL);
#if PIECE_SHAPE != 3
    vec4 look = viewRow(k, VIEW_LOOK);  // a drop's outline needs neither its phase nor its age
    float ph = look.x;
    float age = look.y;
#endif
    vec2 cp = reach.xy;
    float life = reach.w;
    float sz = frame.x;
    vec2 dp0 = px.P - cp;
    bool inReach = !(dot(dp0, dp0) > reach.z * reach.z);

    vec2 dp = dp0 - vec2(frame.y, 0.0);
#if PIECE_SHAPE != 3 && PIECE_SHAPE != 6
    // One frame of shutter: squeeze the piece along its travel (a still piece has no direction).
    dp -= travel.xy * dot(dp, travel.xy) * travel.z;
#endif
    if (mQuant > 0.5) {
        float q = max(sz, 0.004);
        dp = px.P - (floor(cp / q) + 0.5) * q;
    }
    float ca = frame.z, sa = frame.w;
    vec2 l = vec2(ca * dp.x + sa * dp.y, -sa * dp.x + ca * dp.y) / sz;
    vec2 lf = vec2(l.x / fade.x, l.y);

    h.k = k;
    h.emissive = 0.0;
    h.thick = 0.0;
    h.q = vec2(0.0);
    h.lq = vec2(0.0);
    float m;
#if PIECE_SHAPE == 0
    m = flakeCoverage(lf, fade.x, ph, h.thick);
#elif PIECE_SHAPE == 1
    m = polygonCoverage(lf, fade.x, ph, h.thick);
#elif PIECE_SHAPE == 2
    m = leafCoverage(lf, h.thick);
#elif PIECE_SHAPE == 3
    m = dropCoverage(dp, travel.xy, travel.z, sz, h.q);
#elif PIECE_SHAPE == 4
    m = cloudCoverage(l, age, ph);
    h.emissive = mAdditive;
    float grow = 1.0 + mExpand * (1.0 - life);  // a gas keeps its mass over a bigger area
    m /= grow * grow;
#elif PIECE_SHAPE == 5
    m = lightCoverage(l, ph);
    h.emissive = 1.0;
    m += 0.18 / (1.0 + dot(l, l) * 10.0);  // inverse-square halo
#elif PIECE_SHAPE == 6
    m = sparkCoverage(dp, travel.xy, travel.z, sz, ph);
    h.emissive = 1.0;
#elif PIECE_SHAPE == 7
    m = 1.0 - smoothstep(0.7, 1.0, length(l));
#else
    h.lq = dp / sz;
    float mx = max(abs(h.lq.x), abs(h.lq.y));
    m = mx <= 0.7 ? 1.0 : 0.0;
    h.thick = mx >= 0.55 ? 0.4 : 0.0;
#endif
    float endB = fade.y;
    float rb = length(lf);
    float blob = exp(-rb * rb * 1.6) * 0.85;
    m = mix(m, min(m, blob) + blob * 0.35, endB) * (1.0 - 0.85 * endB);
    m *= fade.z;
    m *= fade.w;

    h.m = m;
    h.l = l;
    h.lf = lf;
    return inReach && !(life <= 0.0) && !(m <= 0.001);
}

// The colour (premultiplied) of a piece that shows in this pixel.
vec4 colourPiece(Shown h, Pixel px)
{
    vec4 shade = viewRow(h.k, VIEW_SHADE);
    vec4 look = viewRow(h.k, VIEW_LOOK);
    vec3 n = shade.xyz;
    float dif = abs(dot(n, Lk));
    float backside = n.z < 0.0 ? 0.62 : 1.0;
    vec2 tile = vec2(float(h.k % 12), float(h.k / 12));
    vec2 tuv = clamp(h.lf * 0.5 + 0.5, 0.02, 0.98);
    vec4 c;
#if PIECE_SHAPE == 0
    c = atlasAt(tile, tuv);
#elif PIECE_SHAPE == 1
    c = atlasAt(tile, tuv);
    c.rgb += 0.3 * h.thick * c.a;  // the cut edge catches light
#elif PIECE_SHAPE == 2
    c = atlasAt(tile, tuv);
    c.rgb *= 0.85 + 0.3 * smoothstep(-0.4, 0.4, h.lf.x);
    c.rgb += vec3(0.12, 0.14, 0.05) * exp(-h.lf.x * h.lf.x * 90.0) * c.a;  // midrib
#elif PIECE_SHAPE == 3
    c = dropColour(h.q, unpm(atlasAt(tile, vec2(0.5)), vec3(0.6)), px.env);
#elif PIECE_SHAPE == 4
    c = vec4(unpm(atlasAt(tile, clamp(h.l * 0.15 + 0.5, 0.02, 0.98)), vec3(0.5)), 1.0);
#elif PIECE_SHAPE == 5
    c = vec4(mix(unpm(atlasAt(tile, vec2(0.5)), vec3(1.0)), vec3(1.0), 0.35) * 1.6, 1.0);
#elif PIECE_SHAPE == 6
    float cool = smoothstep(0.0, 1.0, look.y / max(mLife, 0.001));  // white through orange to red
    vec3 hot = mix(unpm(atlasAt(tile, vec2(0.5)), vec3(1.0, 0.7, 0.3)), vec3(1.0, 0.95, 0.8), 0.4) * 1.8;
    c = vec4(mix(hot, vec3(1.0, 0.35, 0.08), cool * 0.6), 1.0);
#elif PIECE_SHAPE == 7
    c = vec4(unpm(atlasAt(tile, vec2(0.5)), vec3(0.7)) * (0.8 + 0.4 * h21(vec2(float(h.k), 3.0))), 1.0);
#else
    c = atlasAt(tile, clamp(h.lq * 0.5 + 0.5, 0.02, 0.98));
#endif
#if PIECE_SHAPE != 3
    if (h.emissive < 0.5) {
        vec3 alb = unpm(c, vec3(0.5));
        vec3 floorBounce = px.floorLight * shade.w;
        vec3 col = alb * (0.34 + 0.8 * dif) * backside + px.env * alb * 0.45 + floorBounce * alb;
        col = mix(col, col * 0.55, h.thick);  // the side is in shade
#if PIECE_SHAPE == 1 || PIECE_SHAPE == 8
        col += vec3(1.0) * pow(max(reflect(-Lk, n).z, 0.0), 40.0) * 0.8;
#endif
        c = vec4(min(col, vec3(1.0)) * c.a, c.a);
    }
#endif
    c.rgb *= 0.72 + 0.56 * fract(look.x * 3.17);  // each piece a little brighter or darker
    float z = viewRow(h.k, VIEW_DEPTH).x;
    if (z > 0.0) c.rgb *= 1.0 - clamp(z * 0.18, 0.0, 0.45);  // far pieces are dimmer
    return c;
}

// A shown piece over the layers of this pixel.
void overPiece(Shown h, Pixel px, inout Layers layers)
{
    vec4 c = colourPiece(h, px);
    float m = h.m;
    bool inFront = viewRow(h.k, VIEW_DEPTH).x < -0.05;  // flying at the camera: in front of the body
    if (h.emissive > 0.0) {
        vec3 glow = c.rgb * m * h.emissive;
        if (inFront) layers.glowF += glow;
        else layers.glowB += glow;
        c *= 1.0 - h.emissive;
    }
    c *= m;
    if (inFront) layers.front = c + layers.front * (1.0 - c.a);
    else layers.back = c + layers.back * (1.0 - c.a);
}

#endif

// The lowest piece index of a 96-bit set, which it leaves out of the set.
int takeLowest(inout uvec3 bits)
{
    // Selects, not a vector indexed at run time: a SIMD rasteriser does that lane by lane.
    bool inX = bits.x != 0u;
    bool inY = !inX && bits.y != 0u;
    uint w = inX ? bits.x : (inY ? bits.y : bits.z);
    uint rest = w & (w - 1u);
    bits = inX ? uvec3(rest, bits.yz) : (inY ? uvec3(bits.x, rest, bits.z) : uvec3(bits.xy, rest));
    return (inX ? 0 : (inY ? 32 : 64)) + findLSB(w);
}

// The darkest floor shadow at P of the pieces that can cast one on its tile column.
float floorShadowAt(vec2 P)
{
    ivec2 row = textureSize(binTex, 0) - 1;
    int column = clamp(int(uv.x * viewSize.x) / TILE, 0, row.x);
    uvec3 casters = texelFetch(binTex, ivec2(column, row.y), 0).xyz;
    float shadow = 0.0;
    while (any(notEqual(casters, uvec3(0u)))) {
        int k = takeLowest(casters);
        shadow = max(shadow, floorShadowOf(viewRow(k, VIEW_REACH).xy, viewRow(k, VIEW_LOOK).z,
                                           viewRow(k, VIEW_DEPTH).y - FLOOR_LINE, P));
    }
    return shadow;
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

// The picture, and in the floor band the floor shadow; no piece.
const char* const kRenderPictureMain = R"(
void main()
{
#ifdef FLOOR_BAND
    float floorShadow = uv.y < FLOOR_BAND_TOP ? floorShadowAt(vec2(uv.x * aspect, uv.y)) : 0.0;
#else
    float floorShadow = 0.0;
#endif
    fragColor = composite(texture(fxTex, uv), Layers(vec4(0.0), vec4(0.0), vec3(0.0), vec3(0.0)), floorShadow);
}
)";

// The quad stretched over a band of rows of the viewport.
const char* const kRenderPictureVertex = R"(#version 410 core
layout(location = 0) in vec4 vPosition;
layout(location = 1) in vec2 vUV;
out vec2 uv;

uniform vec2 band;  // its bottom and top, 0..1 of the viewport's height

void main()
{
    uv = vec2(vUV.x, mix(band.x, band.y, vUV.y));
    gl_Position = vec4(uv * 2.0 - 1.0, 0.0, 1.0);
}
)";

// One copy of the quad per tile, placed over its tile; a tile that no piece reaches collapses to
// a point outside the view and draws nothing.
const char* const kRenderTileVertex = R"(#version 410 core
layout(location = 0) in vec4 vPosition;
layout(location = 1) in vec2 vUV;
out vec2 uv;
flat out uvec3 pieces;

uniform usampler2D binTex;
uniform vec2 viewSize;
)";

// Instance i covers tile (i mod across, i / across), across being the mask texture's width in
// tiles: with across 120, instance 250 is tile (10, 2). uv spans the tile's TILE x TILE pixels as
// a fraction of the viewport, and gl_Position maps it to clip space. An all-zero mask puts every
// corner at (-2, -2), outside clip space, so the quad has no area and its pixels never run the
// fragment stage. The mask goes out flat, so each pixel of a tile walks the same piece set.
const char* const kRenderTileVertexMain = R"(
void main()
{
    int across = textureSize(binTex, 0).x;
    ivec2 tile = ivec2(gl_InstanceID % across, gl_InstanceID / across);
    pieces = texelFetch(binTex, tile, 0).xyz;
    uv = (vec2(tile) + vUV) * float(TILE) / viewSize;
    gl_Position = all(equal(pieces, uvec3(0u))) ? vec4(-2.0, -2.0, 0.0, 1.0) : vec4(uv * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The pixels of a tile visit only the pieces of its mask, lowest index first, so the layers
// stack as they would over all 96. A drawn tile holds at least one piece.
const char* const kRenderTileMain = R"(
flat in uvec3 pieces;

void main()
{
    Pixel px = thisPixel();
    float floorShadow = uv.y < FLOOR_BAND_TOP ? floorShadowAt(px.P) : 0.0;
    Layers layers = Layers(vec4(0.0), vec4(0.0), vec3(0.0), vec3(0.0));
    // Each pixel walks the tile's pieces in index order and stops at each one that shows in it,
    // which is then coloured and laid over the earlier ones. Pixels shaded together run both
    // sides of every branch, but leave a loop as soon as all of them have: so the colour is
    // worked out as often as the busiest of them needs, not once for every piece of the tile.
    uvec3 bits = pieces;
    Shown h;
    while (true) {
        bool found = false;
        while (any(notEqual(bits, uvec3(0u)))) {
            if (coverPiece(takeLowest(bits), px, h)) {
                found = true;
                break;
            }
        }
        if (!found) break;
        overPiece(h, px, layers);
    }
    fragColor = composite(px.f, layers, floorShadow);
}
)";

// The chunks of a render program: the uniforms, the debris rules, the view rows, the shading and
// its main, with the debris constants and then `define` after the version line.
std::vector<ShaderChunk> renderChunks(const char* mainName, const char* mainText, const std::string& define) {
    // debrisFragmentChunks splits the version line off the uniforms text and puts the constants
    // after it, so DEBRIS_PIECES and DEBRIS_ATLAS_CELLS exist before any text uses them. The rest
    // keeps a fixed order: the shading calls viewRow and uses names such as TILE and FLOOR_LINE
    // that neither the uniforms nor the shading text defines, so the rules and view rows chunks
    // come before it, and the main, which calls thisPixel, composite and floorShadowAt, comes
    // last.
    std::vector<ShaderChunk> chunks = debrisFragmentChunks({{"render uniforms", kRenderUniforms},
                                                            {"debris rules", debrisRulesGlsl()},
                                                            {"view rows", kDebrisViewRows},
                                                            {"render shading", kRenderShading},
                                                            {mainName, mainText}});
    // The define goes at index 1, right after the version-and-constants chunk, because the version
    // line must stay first and the define has to precede the #ifdef PIECE_SHAPE and #ifdef
    // FLOOR_BAND tests in the shading and main. An empty define adds no chunk, which is how the
    // upper picture program compiles without FLOOR_BAND; a value such as "PIECE_SHAPE 3" becomes
    // the line #define PIECE_SHAPE 3.
    if (!define.empty()) chunks.insert(chunks.begin() + 1, {"program switch", "#define " + define + "\n"});
    return chunks;
}

}  // namespace

// The textures of the render pass; each program binds those its pass declares.
std::array<PassTexture, 8> renderTextures(const RenderInputs& in) {
    // Each entry pairs a sampler name with this frame's texture; a pass binds only the names it
    // declares, at the units its descriptor gives, so this one array serves both picture programs
    // and every tile program.
    return {{{"fxTex", in.fxTex},
             {"atlasTex", in.atlasTex},
             {"s0Tex", in.state[0]},
             {"s1Tex", in.state[1]},
             {"s2Tex", in.state[2]},
             {"s3Tex", in.state[3]},
             {"binTex", in.binTex},
             {"viewTex", in.viewTex}}};
}

// The render pass's values; each program sets those its pass declares (the picture without the
// floor band reads none of them, a tile program those its shape needs).
void setRenderUniforms(PassProgram& p, const GLint viewport[4], const DebrisUniforms& u) {
    // The program must come from a descriptor, since pass() is dereferenced unchecked. Each set
    // below is guarded by declares, so a program only receives uniforms its pass lists; the upper
    // picture program lists only band, which runRenderPass sets itself.
    const PassDescriptor& pass = *p.pass();
    // viewport[2] and viewport[3] are width and height in pixels; the tile vertex stage divides
    // tile pixel positions by viewSize to get uv, and floorShadowAt multiplies uv.x back by it to
    // find its tile column.
    if (pass.declares("viewSize")) p.set("viewSize", static_cast<float>(viewport[2]), static_cast<float>(viewport[3]));
    // aspect turns uv into P space, (uv.x * aspect, uv.y), in thisPixel and for the floor shadow.
    if (pass.declares("aspect")) p.set("aspect", u.aspect);
    // ptime is the debris clock; the light and spark coverages feed it to sin for their twinkle.
    if (pass.declares("ptime")) p.set("ptime", u.ptime);
    if (pass.declares("lastDt")) p.set("lastDt", u.dt);
    // The material's own values come from the table row beginActiveFrame chose, passed unguarded
    // here; which of them reach the program is left to setMaterialUniforms.
    setMaterialUniforms(p, *u.material);
}

// Both picture descriptors are built on the first call and kept in static storage; callers get a
// reference to one of them.
const PassDescriptorRef& debrisRenderPictureDescriptor(int band) {
    // A software renderer runs the floor shadow's first turn in every pixel, whether it casts
    // there or not; so it runs in a band of its own.
    static const PassDescriptorRef passes[kPictureBands] = {
        declarePass({
            "debris-render-picture",
            {{"picture vertex stage", kRenderPictureVertex}},
            renderChunks("picture main", kRenderPictureMain, ""),
            {{"fxTex", kDebrisPictureUnit}},
            {{"band"}},
            "the frame's output above the floor band, the host viewport",
            PassViewport::Host,
        }),
        declarePass({
            "debris-render-floor-band",
            {{"picture vertex stage", kRenderPictureVertex}},
            renderChunks("picture main", kRenderPictureMain, "FLOOR_BAND"),
            {{"fxTex", kDebrisPictureUnit}, {"binTex", kDebrisBinsUnit}, {"viewTex", kDebrisViewUnit}},
            {{"band"}, {"aspect"}, {"viewSize"}},
            "the frame's output in the rows below `debrisFloorBandTop` (debris/debris_render.h), the host viewport",
            PassViewport::Host,
        }),
    };
    // Only kFloorBand selects the floor-band program; any other value, out-of-range ones included,
    // gets the upper picture at index 0, so the array is never indexed out of bounds.
    return passes[band == kFloorBand ? kFloorBand : 0];
}

// Returns the tile descriptor for a shape, building all kRenderShapes of them on the first call in
// the lambda below; they share one vertex stage text and differ in the PIECE_SHAPE define and in
// the uniforms their branches read.
const PassDescriptorRef& debrisRenderTileDescriptor(int shape) {
    // A software renderer runs every branch a pixel might take, so the shape is fixed in the text.
    static const std::array<PassDescriptorRef, kRenderShapes> passes = [] {
        std::array<PassDescriptorRef, kRenderShapes> p;
        // s is the PIECE_SHAPE value the shader's #if chain tests: 0 flake, 1 polygon, 2 leaf, 3
        // drop, 4 cloud, 5 light, 6 spark, 7 soft disc, and any higher value the square pixel
        // block of the #else branch.
        for (int s = 0; s < kRenderShapes; ++s) {
            // viewSize and aspect are read by every tile program (tile placement, thisPixel, floor
            // shadow), and mQuant by coverPiece, which snaps a piece's centre to the middle of a
            // grid cell of the piece's own size when mQuant is over 0.5.
            std::vector<PassUniform> uniforms = {{"viewSize"}, {"aspect"}, {"mQuant"}};
            // The cloud divides its coverage by grow squared and takes mAdditive as its emissive
            // share: with mExpand 1 and life 0.5, grow is 1.5, so coverage drops to about 0.44 of
            // its value.
            if (s == 4) uniforms.insert(uniforms.end(), {{"mExpand"}, {"mAdditive"}});  // the cloud grows
            // Both flicker with ptime through sin, and mTwinkle mixes that flicker in; at mTwinkle
            // 0 their coverage holds steady.
            if (s == 5 || s == 6) uniforms.insert(uniforms.end(), {{"ptime"}, {"mTwinkle"}});  // light, spark
            // colourPiece moves the spark from hot toward red as look.y / mLife goes from 0 to 1,
            // with mLife floored at 0.001 in the shader.
            if (s == 6) uniforms.push_back({"mLife"});  // the spark cools over its life
            // The pass name carries the shape, for example debris-render-tile-3 for the drop. The
            // vertex text puts the rules chunk between its uniforms and main, since TILE, which
            // main uses, is defined in neither.
            p[s] = declarePass({
                "debris-render-tile-" + std::to_string(s),
                {{"tile vertex uniforms", kRenderTileVertex}, {"debris rules", debrisRulesGlsl()},
                 {"tile vertex main", kRenderTileVertexMain}},
                renderChunks("tile main", kRenderTileMain, "PIECE_SHAPE " + std::to_string(s)),
                {{"fxTex", kDebrisPictureUnit}, {"atlasTex", kDebrisAtlasUnit}, {"binTex", kDebrisBinsUnit},
                 {"viewTex", kDebrisViewUnit}},
                std::move(uniforms),
                "the tiles of the frame's output some piece reaches (`debrisBinsSize`, `kDebrisTileSize` "
                "square), the host viewport",
                PassViewport::Host,
            });
        }
        return p;
    }();
    // runRenderPass indexes programs.tiles with the same renderShape mapping.
    return passes[renderShape(shape)];
}

// Rounds the band up to whole rows and adds one: with a height of 1080 and kDebrisFloorBand at,
// say, 0.25, ceil(270) + 1 = 271 rows, and the top is 271 / 1080, about 0.251. min keeps the top
// at 1 on very short viewports, and a height of 0 or less makes the whole viewport the floor band.
float debrisFloorBandTop(int viewportHeight) {
    return viewportHeight > 0 ? std::min(1.0f, (std::ceil(kDebrisFloorBand * viewportHeight) + 1.0f) / viewportHeight)
                              : 1.0f;
}

void runRenderPass(RenderPrograms& programs, const RenderInputs& in, const GLint viewport[4], const DebrisUniforms& u,
                   const ffglex::FFGLScreenQuad& quad, GLsizei tiles) {
    // The top is a whole number of rows over the height, so the boundary falls on a row edge and
    // no row belongs to both bands or to neither.
    const float floorTop = debrisFloorBandTop(viewport[3]);
    // Row 0 of this table is the upper band, floorTop to 1, and row kFloorBand is the floor band,
    // 0 to floorTop, matching the order of programs.picture.
    const float bands[kPictureBands][2] = {{floorTop, 1.0f}, {0.0f, floorTop}};
    // Gathered once and shared by the band draws and the tile draw.
    const std::array<PassTexture, 8> textures = renderTextures(in);
    for (int band = 0; band < kPictureBands; ++band) {
        // A band with no rows is not drawn; on a zero or very short viewport floorTop is 1, so
        // only the floor band draws.
        if (bands[band][0] >= bands[band][1]) continue;
        // The callback sets this draw's uniforms; the picture vertex stage then stretches the quad
        // over the band's rows: with band (0.25, 1), vUV.y 0 gives uv.y 0.25 and clip y -0.5.
        drawPassToBound(viewport, programs.picture[band], textures, quad, [&](PassProgram& p) {
            setRenderUniforms(p, viewport, u);
            p.set("band", bands[band][0], bands[band][1]);
        });
    }
    // Drawn after both bands with one instance per tile (tiles, the masks' tile count), using only
    // the program of the material's shape. Each tile pixel's composite takes in the picture and
    // the floor shadow itself, so its output does not depend on what the band pass wrote there.
    drawInstancedPassToBound(viewport, programs.tiles[renderShape(u.material->mShape)], textures, quad,
                             tiles, [&](PassProgram& p) { setRenderUniforms(p, viewport, u); });
}

}  // namespace orvo
