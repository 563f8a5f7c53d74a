// The one draw of the effect program and of its variants (the main pass, the pre-pass and the
// state passes): its destination bound and cleared if asked, its viewport set, the kit's and the
// framework's uniforms, every texture of the draw bound from one list, the quad drawn, then the
// list unbound, program 0 current and the host's framebuffers bound again.
#pragma once

#include "gl/render_target.h"
#include "gl/shader.h"
#include "gl/unit_textures.h"
#include "pipeline/frame_context.h"

#include <functional>
#include <optional>
#include <vector>

namespace orvo {

struct EffectProgramDraw {
    const char* name = "main";  // names the draw in GL error checks
    // A target of ours, drawn at its whole size; null draws into the host's framebuffer at the
    // host viewport.
    const RenderTarget* destination = nullptr;
    bool clearDestination = false;  // to (0, 0, 0, 0) before the draw
    // The size effect code measures in, when it is not the kit's resolution.
    std::optional<Size> resolution;
    float beatClock = 0.0f;
    // Every texture of the draw, each on its unit with its sampler: the framework's fields
    // (frameworkTextureList), then whatever the pass adds.
    std::vector<UnitTexture> textures;
};

// Draws `program` as `draw` says. setUniforms runs with the program current and the textures
// bound, right before the draw; afterDraw right after it, before anything is unbound.
void drawEffectProgram(ffglex::FFGLShader& program, const FrameContext& ctx, const EffectProgramDraw& draw,
                       const std::function<void(ffglex::FFGLShader&)>& setUniforms = {},
                       const std::function<void()>& afterDraw = {});

}  // namespace orvo
