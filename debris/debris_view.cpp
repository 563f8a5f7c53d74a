/*
 * Builds the per-piece view texture that the bin and render passes read: one column per piece,
 * seven rows of derived values. The fragment text joins the view uniforms, the rules, the piece
 * reach, the hash and the main step; main uses pieceShape, FLOOR_LINE, h21 and projectPiece from
 * the chunks before it. kDebrisViewRows is exported for the programs that read the texture.
 * ensureDebrisView sizes the target, and runViewPass fills it in one draw from the four state
 * textures.
 */
#include "debris/debris_view.h"

#include "debris/debris_fragment_text.h"
#include "debris/debris_hash.h"
#include "debris/debris_reach.h"
#include "debris/debris_rules.h"
#include "debris/debris_targets.h"

#include <string>

namespace orvo {

// These row numbers must match the order of the rows array in the view main, where each fragment
// picks rows[at.y] for column k. For a drop (shape 3) moving at spd 0.5 with mStretch 1 and
// blurLen 0.1, VIEW_TRAVEL holds its unit travel direction and stretch 1 + 0.5·8 + 0.1 = 5.1. For
// a non-drop, non-spark shape with blurLen 1, the squeeze is 1 - 1/2 = 0.5.
const char* const kDebrisViewRows = R"(
// What a row of the view texture holds for piece k (debris_view.h). P space, frame height 1.
const int VIEW_REACH = 0;   // centre cp.x, cp.y; reach ext; life, 0 for a block that blinks out this frame
const int VIEW_FRAME = 1;   // size sz; flutter offset along x; cos and sin of the turn
const int VIEW_FADE = 2;    // foreshortening fore; end blur endB; depth-of-field factor; life factor
const int VIEW_TRAVEL = 3;  // direction of travel e.x, e.y (0 when still, for a squeeze); stretch; blurLen
const int VIEW_LOOK = 4;    // phase ph; age; size at birth sz0
const int VIEW_SHADE = 5;   // shading normal n.x, n.y, n.z; floor bounce
const int VIEW_DEPTH = 6;   // depth z; height above the bottom; life

uniform sampler2D viewTex;

vec4 viewRow(int k, int row) { return texelFetch(viewTex, ivec2(k, row), 0); }
)";

namespace {

// This chunk opens with #version, so it must stay first among the fragment chunks; mShape is the
// one integer uniform.
const char* const kViewUniforms = R"(#version 410 core
in vec2 uv;
out vec4 fragColor;

uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;

uniform float aspect;
uniform float ptime;
uniform float lastDt;
uniform float mLife;
uniform float mStretch;
uniform float mExpand;
uniform float mFlutA;
uniform float mFlutW;
uniform float mQuant;
uniform int mShape;
)";

// The same arithmetic, in the same order, as the render pass did per pixel.
const char* const kViewMain = R"(
void main()
{
    ivec2 at = ivec2(gl_FragCoord.xy);
    int k = at.x;
    vec4 s0 = texelFetch(s0Tex, ivec2(k, 0), 0);
    vec4 s1 = texelFetch(s1Tex, ivec2(k, 0), 0);
    vec4 s2 = texelFetch(s2Tex, ivec2(k, 0), 0);
    vec4 s3 = texelFetch(s3Tex, ivec2(k, 0), 0);
    Projected p = projectPiece(s0, s2, s3);
    int shape = pieceShape(mShape);

    float life = s1.x;
    float ph = s2.y;
    float age = (1.0 - life) * mLife;
    float endB = 1.0 - smoothstep(0.0, 0.5, life);  // the last part of life: melt into a blur
    float sz = p.sz0 * (1.0 + mExpand * (1.0 - life)) * (1.0 + 0.35 * endB);
    float flutterX = mFlutA / max(mFlutW, 0.001) * sin(mFlutW * age + ph) * p.persp;
    float blurLen = p.spd * lastDt * 0.5 / max(sz, 1e-4);

    bool flutter = mFlutW > 0.0;
    float a = s1.z + (flutter ? 0.7 * sin(mFlutW * age + ph * 1.3) : 0.0);
    float tl = s3.z + (flutter ? 0.9 * sin(mFlutW * 0.7 * age + ph) : 0.0);
    float ct = cos(tl);
    float fore = max(abs(ct), shape == 2 ? 0.38 : 0.2);  // leaves glide mostly face-on
    float ca = cos(a), sa = sin(a);
    float st = sin(tl);
    vec3 n = normalize(vec3(ca * st, sa * st, ct));

    float dof = clamp(abs(s3.x) * 0.35, 0.0, 0.6);
    float lifeFactor = smoothstep(0.0, 0.3, life) / (1.0 + blurLen * 0.3);

    // Drops and sparks stretch along their travel; the other shapes are squeezed along it by one
    // frame of shutter.
    vec2 e = vec2(0.0);
    float stretch = 0.0;
    if (shape == 3) {
        e = p.spd > 1e-4 ? p.vP / p.spd : vec2(0.0, -1.0);
        stretch = 1.0 + mStretch * p.spd * 8.0 + blurLen;
    } else if (shape == 6) {
        e = p.spd > 1e-4 ? p.vP / p.spd : vec2(0.0, 1.0);
        stretch = 1.0 + mStretch * p.spd * 14.0 + blurLen;
    } else if (p.spd > 1e-4) {
        e = p.vP / p.spd;
        stretch = 1.0 - 1.0 / (1.0 + blurLen);
    }

    // A drop draws nothing outside its stretched outline (its coverage there is 0) and, once it
    // melts into a blur at the end of its life, nothing farther than 1.8 sizes from its centre
    // (the blur stays below 0.0005 there: 0.35 x 0.85 exp(-1.6 x 1.8^2) x the largest
    // endB (1 - 0.85 endB), short of the 0.001 a piece needs to show); the flutter offset moves
    // both. So its reach can be held to that, when it is the shorter, unless the pixel grid
    // moves it.
    float ext = p.ext;
    if (shape == 3 && !(mQuant > 0.5)) {
        float outline = sz * stretch;
        if (endB > 0.0) outline = max(outline, 1.8 * sz);
        outline = outline * 1.001 + abs(flutterX);
        if (outline < ext) ext = outline;
    }

    // Pixel block: blinks out in about 18 % of the fifteenth-of-a-second slots.
    bool shows = !(shape == 8 && h21(vec2(float(k), floor(ptime * 15.0))) < 0.18);

    vec4 rows[7] = vec4[7](vec4(p.cp, ext, shows ? life : 0.0),
                           vec4(sz, flutterX, ca, sa),
                           vec4(fore, endB, 1.0 - dof * 0.35, lifeFactor),
                           vec4(e, stretch, blurLen),
                           vec4(ph, age, p.sz0, 0.0),
                           vec4(n, exp(-max(s0.y - FLOOR_LINE, 0.0) * 10.0)),
                           vec4(s3.x, s0.y, life, 0.0));
    fragColor = rows[clamp(at.y, 0, 6)];
}
)";

}  // namespace

// Built once, on first use; the four samplers take units 0..3, and the uniform list must cover
// what runViewPass and setMaterialUniforms set.
const PassDescriptorRef& debrisViewDescriptor() {
    static const PassDescriptorRef pass = declarePass({
        "debris-view",
        passVertexChunks(),
        debrisFragmentChunks({{"view uniforms", kViewUniforms},
                              {"debris rules", debrisRulesGlsl()},
                              {"piece reach", kDebrisPieceReach},
                              {"debris hash", kDebrisHashGlsl},
                              {"view", kViewMain}}),
        {{"s0Tex", 0}, {"s1Tex", 1}, {"s2Tex", 2}, {"s3Tex", 3}},
        {{"aspect"}, {"ptime"}, {"lastDt"}, {"mLife"}, {"mStretch"}, {"mExpand"}, {"mFlutA"}, {"mFlutW"}, {"mQuant"},
         {"mShape"}},
        "the view target, `kDebrisPieces` × `kViewRows` (debris/debris_view.h)",
    });
    return pass;
}

// Keeps the target only when it is allocated at exactly kDebrisPieces × kViewRows; anything else
// is released and reallocated, and the result of Allocate is returned.
bool ensureDebrisView(RenderTarget& view) {
    if (view.allocated() && view.width == static_cast<unsigned>(kDebrisPieces) &&
        view.height == static_cast<unsigned>(kViewRows))
        return true;
    view.Release();
    return view.Allocate(kDebrisPieces, kViewRows, GL_RGBA32F);
}

// One draw covers the whole target; u.material is dereferenced without a check, so it must be set.
void runViewPass(PassProgram& program, const GLuint state[4], const RenderTarget& view, const DebrisUniforms& u,
                 const ffglex::FFGLScreenQuad& quad) {
    const DebrisMaterial& m = *u.material;
    drawPass(view, program,
             {{"s0Tex", state[0]}, {"s1Tex", state[1]}, {"s2Tex", state[2]}, {"s3Tex", state[3]}}, quad,
             [&](PassProgram& p) {
                 p.set("aspect", u.aspect);
                 p.set("ptime", u.ptime);
                 // lastDt takes this frame's step, so blurLen = spd·lastDt·0.5/sz scales the smear
                 // with the time the piece just moved.
                 p.set("lastDt", u.dt);
                 setMaterialUniforms(p, m);
             });
}

}  // namespace orvo
