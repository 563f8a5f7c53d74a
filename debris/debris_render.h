// The debris render pass: the frame's output on an active debris frame. The effect picture,
// the pieces behind it, the pieces in front of it, their glow and a soft floor shadow, each
// piece drawn in its material's shape with a simple perspective and lighting. It draws in two
// steps: the picture over the whole viewport, with the floor shadow in the band of rows near
// the floor, then, over each 16 x 16 tile that the tile binning (debris_bins.h) found a piece
// reaching, the whole composite, visiting only those pieces.
#pragma once

#include "debris/debris_decision.h"
#include "debris/debris_rules.h"
#include "gl/screen_quad.h"
#include "gl/pass_program.h"

namespace orvo {

// The picture, drawn in two bands of rows: the rows near the floor (kFloorBand) with the floor
// shadow, the rows above (0) without. Both share a vertex stage.
constexpr int kPictureBands = 2;
constexpr int kFloorBand = 1;
// Top of the floor band, 0..1 of the viewport's height: the rows whose centres lie below
// kDebrisFloorBand of the height, and one more.
float debrisFloorBandTop(int viewportHeight);
const PassDescriptorRef& debrisRenderPictureDescriptor(int band);
// The composite over the tiles, one program per shape (renderShape), with
// its own vertex stage.
constexpr int kRenderShapes = kDebrisPixelShape + 1;
const PassDescriptorRef& debrisRenderTileDescriptor(int shape);

struct RenderPrograms {
    PassProgram picture[kPictureBands];  // by band
    PassProgram tiles[kRenderShapes];    // by renderShape

    bool ready() const {
        for (const PassProgram& p : picture)
            if (!p.ready()) return false;
        for (const PassProgram& p : tiles)
            if (!p.ready()) return false;
        return true;
    }
    void release() {
        for (PassProgram& p : picture) p.release();
        for (PassProgram& p : tiles) p.release();
    }
};

struct RenderInputs {
    GLuint fxTex = 0;     // debris source target: the effect picture, premultiplied
    GLuint atlasTex = 0;  // atlas half just written
    GLuint state[4] = {0, 0, 0, 0};  // state halves just written (the view pass reads them)
    GLuint binTex = 0;    // tile masks of this frame, for the output viewport (debris_bins.h)
    GLuint viewTex = 0;   // the pieces' view of this frame (debris_view.h)
};

// The textures of the render pass by sampler name; each program binds those its pass declares.
std::array<PassTexture, 8> renderTextures(const RenderInputs& inputs);

// The render pass's uniforms on a bound program: the viewport's size, the frame's values and the
// material's.
void setRenderUniforms(PassProgram& program, const GLint viewport[4], const DebrisUniforms& uniforms);

// Draws into the bound framebuffer over viewport, writing every pixel of it. tiles is the number
// of tiles of the masks (debrisTileCount).
void runRenderPass(RenderPrograms& programs, const RenderInputs& inputs, const GLint viewport[4],
                   const DebrisUniforms& uniforms, const ffglex::FFGLScreenQuad& quad, GLsizei tiles);

}  // namespace orvo
