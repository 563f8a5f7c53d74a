// The textures the framework lends the effect program and its variants: the input picture and
// the fields, each on its unit under its sampler name.
#pragma once

#include "gl/unit_textures.h"
#include "pipeline/frame_context.h"

#include <GL/glew.h>

#include <vector>

namespace orvo {

// 0 leaves a sampler unbound (its feature is off this frame). A new field is one member here and
// one line of the slot table in framework_textures.cpp.
struct FrameworkTextures {
    GLuint input = 0;
    GLuint mask = 0;
    GLuint motion = 0;
    GLuint physics = 0;
    GLuint drift = 0;    // the frame's flow drift, when the effect reads it
    GLuint relief = 0;   // the frame's relief height, when the effect reads it
    GLuint inertia = 0;  // main pass only
    GLuint reveal = 0;   // main pass only
};

// What every draw of the effect program reads from the frame: the input and the fields the
// frame holds (the motion field when the effect runs the motion pass).
FrameworkTextures frameTextures(const FrameContext& ctx);

// The textures that are not 0 as a unit list for drawEffectProgram, framework units first.
std::vector<UnitTexture> frameworkTextureList(const FrameworkTextures& textures);

}  // namespace orvo
