#include "debris/debris_bins.h"

#include "debris/debris_reach.h"
#include "debris/debris_targets.h"

#include <string>

namespace orvo {

static_assert(kDebrisPieces <= 96, "a tile's mask holds 96 pieces: three 32-bit words");

namespace {

const char* const kBinsUniforms = R"(#version 410 core
in vec2 uv;
out uvec4 bins;

uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;

uniform float aspect;
uniform float lastDt;
uniform float mStretch;
uniform float mExpand;
uniform float mFlutA;
uniform vec2 viewSize;  // output viewport, pixels
)";

// The tests mirror the render pass's own skips, written so that a NaN keeps a piece in as it
// does there. A tile spans its pixels' whole area, half a pixel beyond their centres, which
// absorbs any rounding between the two programs: a mask may hold a piece the pixels then skip,
// never miss one they would draw.
const char* const kBinsMain = R"(
// Low enough to darken the floor, alive enough to count, and near enough to the P-space column
// lo..hi that its shadow there can reach SHADOW_FLOOR (the render pass takes the darkest shadow,
// so one fainter than that changes no pixel by more than it).
const float SHADOW_FLOOR = 1.0 / 1024.0;

bool castsShadow(ivec2 at, float lo, float hi)
{
    vec4 s0 = texelFetch(s0Tex, at, 0);
    float hgt = s0.y - 0.03;
    if (!(hgt < 0.2 && texelFetch(s1Tex, at, 0).x >= 0.001)) return false;
    Projected p = projectPiece(s0, texelFetch(s2Tex, at, 0), texelFetch(s3Tex, at, 0));
    float dx = p.cp.x - clamp(p.cp.x, lo, hi);
    float peak = exp(-dx * dx / max(p.sz0 * p.sz0 * 2.0, 1e-6)) * exp(-max(hgt, 0.0) * 12.0) * 0.5;
    return !(peak < SHADOW_FLOOR);
}

// Alive, and its reach touches the P-space box lo..hi.
bool reaches(ivec2 at, vec2 lo, vec2 hi)
{
    if (texelFetch(s1Tex, at, 0).x <= 0.0) return false;
    Projected p = projectPiece(texelFetch(s0Tex, at, 0), texelFetch(s2Tex, at, 0), texelFetch(s3Tex, at, 0));
    vec2 d = p.cp - clamp(p.cp, lo, hi);
    return !(dot(d, d) > p.ext * p.ext);
}

void main()
{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    bool casters = texel.y >= max(1, int(ceil(viewSize.y / float(TILE))));
    vec2 lo = vec2(texel * TILE) / viewSize;
    vec2 hi = min(vec2((texel + 1) * TILE), viewSize) / viewSize;
    lo.x *= aspect;
    hi.x *= aspect;
    uint words[3];
    for (int word = 0; word < 3; ++word) {
        uint bits = 0u;
        for (int b = 0; b < 32; ++b) {
            int k = word * 32 + b;
            if (k >= DEBRIS_PIECES) break;
            ivec2 at = ivec2(k, 0);
            if (casters ? castsShadow(at, lo.x, hi.x) : reaches(at, lo, hi)) bits |= 1u << uint(b);
        }
        words[word] = bits;
    }
    bins = uvec4(words[0], words[1], words[2], 0u);
}
)";

const std::string& binsText() {
    static const std::string text = std::string(kBinsUniforms) + kDebrisTileSide + kDebrisPieceReach + kBinsMain;
    return text;
}

// Written so that a host's absurd viewport cannot overflow it.
int tilesAcross(int pixels) { return pixels <= 0 ? 1 : (pixels - 1) / kDebrisTileSize + 1; }

}  // namespace

const char* const kDebrisBinsFragment = binsText().c_str();

Size debrisBinsSize(int viewportWidth, int viewportHeight) {
    return {tilesAcross(viewportWidth), tilesAcross(viewportHeight) + 1};
}

bool ensureDebrisBins(RenderTarget& bins, int viewportWidth, int viewportHeight) {
    const Size size = debrisBinsSize(viewportWidth, viewportHeight);
    if (bins.allocated() && bins.width == static_cast<unsigned>(size.width) &&
        bins.height == static_cast<unsigned>(size.height))
        return true;
    bins.Release();
    return bins.Allocate(static_cast<unsigned>(size.width), static_cast<unsigned>(size.height), GL_RGBA32UI);
}

void runBinPass(PassProgram& program, const GLuint state[4], const RenderTarget& bins, const GLint viewport[4],
                const DebrisUniforms& u, const ffglex::FFGLScreenQuad& quad) {
    const DebrisMaterial& m = *u.material;
    drawPass(bins, program,
             {{"s0Tex", 0, state[0]}, {"s1Tex", 1, state[1]}, {"s2Tex", 2, state[2]}, {"s3Tex", 3, state[3]}}, quad,
             [&](PassProgram& p) {
                 p.set("viewSize", static_cast<float>(viewport[2]), static_cast<float>(viewport[3]));
                 p.set("aspect", u.aspect);
                 p.set("lastDt", u.dt);
                 p.set("mStretch", m.mStretch);
                 p.set("mExpand", m.mExpand);
                 p.set("mFlutA", m.mFlutA);
             });
}

}  // namespace orvo
