/*
 * Declares and runs the tile-binning pass. Each GL_RGBA32UI texel for an output tile holds three
 * 32-bit words, with a bit for each piece that can touch that tile. The row of texels above the
 * tiles marks, per tile column, the pieces whose floor shadow may reach it. ensureDebrisBins keeps
 * the texture sized to the host viewport, and runBinPass gives the shader that viewport and the
 * aspect while it reads each piece's rows from the view texture.
 */
#include "debris/debris_bins.h"

#include "debris/debris_fragment_text.h"
#include "debris/debris_rules.h"
#include "debris/debris_targets.h"
#include "debris/debris_view.h"

#include <string>

namespace orvo {

// More pieces would need a fourth word, but the shader writes only R, G and B.
static_assert(kDebrisPieces <= 96, "a tile's mask holds 96 pieces: three 32-bit words");

namespace {

const char* const kBinsUniforms = R"(#version 410 core
in vec2 uv;
out uvec4 bins;

uniform float aspect;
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

bool castsShadow(int k, float lo, float hi)
{
    vec4 depth = viewRow(k, VIEW_DEPTH);
    float hgt = depth.y - FLOOR_LINE;
    if (!(hgt < 0.2 && depth.z >= 0.001)) return false;
    // Darkest on the floor line, at the column's point nearest below the piece.
    float cx = viewRow(k, VIEW_REACH).x;
    float peak = floorShadowOf(vec2(cx, 0.0), viewRow(k, VIEW_LOOK).z, hgt, vec2(clamp(cx, lo, hi), FLOOR_LINE));
    return !(peak < SHADOW_FLOOR);
}

// Alive and showing this frame, and its reach touches the P-space box lo..hi.
bool reaches(int k, vec2 lo, vec2 hi)
{
    vec4 reach = viewRow(k, VIEW_REACH);
    if (reach.w <= 0.0) return false;
    vec2 d = reach.xy - clamp(reach.xy, lo, hi);
    return !(dot(d, d) > reach.z * reach.z);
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
            if (casters ? castsShadow(k, lo.x, hi.x) : reaches(k, lo, hi)) bits |= 1u << uint(b);
        }
        words[word] = bits;
    }
    bins = uvec4(words[0], words[1], words[2], 0u);
}
)";


// Written so that a host's absurd viewport cannot overflow it.
int tilesAcross(int pixels) { return pixels <= 0 ? 1 : (pixels - 1) / kDebrisTileSize + 1; }

}  // namespace

// Built once: viewTex is on unit 0, and runBinPass sets viewSize and aspect on each draw.
const PassDescriptorRef& debrisBinsDescriptor() {
    static const PassDescriptorRef pass = declarePass({
        "debris-bins",
        passVertexChunks(),
        debrisFragmentChunks({{"bins uniforms", kBinsUniforms},
                              {"debris rules", debrisRulesGlsl()},
                              {"view rows", kDebrisViewRows},
                              {"bins", kBinsMain}}),
        {{"viewTex", 0}},
        {{"viewSize"}, {"aspect"}},
        "the tile masks, `debrisBinsSize` (debris/debris_bins.h)",
    });
    return pass;
}

// Adds one casters row, matching the shader, whose casters start at row max(1, ceil(height/TILE));
// with 16-pixel tiles a 1920x1080 viewport gives 120 x 68 tiles, so 120 x 69 texels.
Size debrisBinsSize(int viewportWidth, int viewportHeight) {
    return {tilesAcross(viewportWidth), tilesAcross(viewportHeight) + 1};
}

bool ensureDebrisBins(RenderTarget& bins, int viewportWidth, int viewportHeight) {
    const Size size = debrisBinsSize(viewportWidth, viewportHeight);
    // The texture is reallocated only on a size change; otherwise it is kept and the pass rewrites
    // it.
    if (bins.allocated() && bins.width == static_cast<unsigned>(size.width) &&
        bins.height == static_cast<unsigned>(size.height))
        return true;
    bins.Release();
    // An unsigned integer format, so the shader's uvec4 output keeps all 32 bits of each channel.
    return bins.Allocate(static_cast<unsigned>(size.width), static_cast<unsigned>(size.height), GL_RGBA32UI);
}

void runBinPass(PassProgram& program, GLuint view, const RenderTarget& bins, const GLint viewport[4],
                const DebrisUniforms& u, const ffglex::FFGLScreenQuad& quad) {
    drawPass(bins, program, {{"viewTex", view}}, quad, [&](PassProgram& p) {
        // The viewport's size in pixels, from which the shader finds each tile's box and the row
        // where the casters start.
        p.set("viewSize", static_cast<float>(viewport[2]), static_cast<float>(viewport[3]));
        p.set("aspect", u.aspect);
    });
}

}  // namespace orvo
