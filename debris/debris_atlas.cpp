/*
 * Declares and draws the debris atlas pass. Its fragment program maps each atlas texel to a
 * piece's cell. When state 2 flags the piece as spawned, it copies the effect picture around the
 * piece's birth point, and otherwise it repeats the previous atlas half.
 */
#include "debris/debris_atlas.h"

#include "debris/debris_fragment_text.h"

namespace orvo {

// Piece i owns the cell in column i mod 12, row i div 12 (row 0 at the bottom).
const char* const kDebrisAtlasFragment = R"(#version 410 core
in vec2 uv;
out vec4 fragColor;

uniform sampler2D fxTex;
uniform sampler2D prevAtlas;
uniform sampler2D s0Tex;
uniform sampler2D s2Tex;
uniform float aspect;

void main()
{
    vec2 cell = clamp(floor(uv * DEBRIS_ATLAS_CELLS), vec2(0.0), DEBRIS_ATLAS_CELLS - 1.0);
    int pieceIndex = int(cell.y) * 12 + int(cell.x);
    vec4 s2 = texelFetch(s2Tex, ivec2(pieceIndex, 0), 0);
    if (s2.b < 0.5) {
        fragColor = texture(prevAtlas, uv);
        return;
    }
    vec2 loc = fract(uv * DEBRIS_ATLAS_CELLS) * 2.0 - 1.0;
    vec2 birth = texelFetch(s0Tex, ivec2(pieceIndex, 0), 0).xy;
    fragColor = texture(fxTex, birth + loc * s2.r * vec2(1.0 / aspect, 1.0));
}
)";

// Built once on the first call and shared; sampler units 0..3 match the names runAtlasPass binds.
const PassDescriptorRef& debrisAtlasDescriptor() {
    static const PassDescriptorRef pass = declarePass({
        "debris-atlas",
        passVertexChunks(),
        debrisFragmentChunks({{"atlas", kDebrisAtlasFragment}}),
        {{"fxTex", 0}, {"prevAtlas", 1}, {"s0Tex", 2}, {"s2Tex", 3}},
        {{"aspect"}},
        "the next atlas half, `kAtlasWidth` × `kAtlasHeight` (debris/debris_targets.h)",
    });
    return pass;
}

// Every texel of destination is written on each call, so prevAtlas must be the other half, not
// destination; aspect divides the horizontal offset so that the copied region is square on screen.
void runAtlasPass(PassProgram& program, const AtlasInputs& in, const RenderTarget& destination, float aspect,
                  const ffglex::FFGLScreenQuad& quad) {
    drawPass(destination, program,
             {{"fxTex", in.fxTex}, {"prevAtlas", in.prevAtlas}, {"s0Tex", in.s0Tex}, {"s2Tex", in.s2Tex}},
             quad, [&](PassProgram& p) { p.set("aspect", aspect); });
}

}  // namespace orvo
