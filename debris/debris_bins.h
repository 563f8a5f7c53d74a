// Tile binning before the debris render pass: for each 16 x 16-pixel tile of the output, a
// 96-bit mask of the live pieces whose reach touches the tile, so that a pixel shades only
// those. One more row of texels above the tiles holds, for each column of tiles, the pieces that
// can cast a floor shadow there.
#pragma once

#include "debris/debris_decision.h"
#include "gl/pass_program.h"
#include "gl/render_target.h"
#include "gl/screen_quad.h"
#include "pipeline/frame_math.h"

namespace orvo {

const PassDescriptorRef& debrisBinsDescriptor();

// Texels of the mask texture for an output viewport: one per tile (the last column and row
// may stick out of the viewport), plus the casters row; at least one tile each way.
Size debrisBinsSize(int viewportWidth, int viewportHeight);

// Tiles of a mask texture of that size: all its texels but the casters row.
inline int debrisTileCount(const Size& binsSize) { return binsSize.width * (binsSize.height - 1); }

// Makes bins a GL_RGBA32UI target of debrisBinsSize, keeping it when it already has that size.
bool ensureDebrisBins(RenderTarget& bins, int viewportWidth, int viewportHeight);

// Writes the masks (pieces 0..31 in R, 32..63 in G, 64..95 in B, bit i%32 for piece i) from the
// pieces' view of this frame (debris_view.h). viewport is the output viewport the render pass
// draws.
void runBinPass(PassProgram& program, GLuint view, const RenderTarget& bins, const GLint viewport[4],
                const DebrisUniforms& uniforms, const ffglex::FFGLScreenQuad& quad);

}  // namespace orvo
