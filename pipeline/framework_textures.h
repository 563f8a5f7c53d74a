// The textures the framework lends the effect program and its variants: the input picture and
// the fields, each on its unit with its sampler uniform set.
#pragma once

#include "gl/shader.h"

#include <GL/glew.h>

namespace orvo {

// 0 leaves a sampler unbound (its feature is off this frame).
struct FrameworkTextures {
    GLuint input = 0;
    GLuint mask = 0;
    GLuint motion = 0;
    GLuint physics = 0;
    GLuint drift = 0;    // the frame's flow drift, when the effect reads it
    GLuint inertia = 0;  // main pass only
    GLuint reveal = 0;   // main pass only
};

// Binds every texture that is not 0 on its unit and points its sampler there on `program`
// (current), through bindUnitTextures (gl/unit_textures.h): unit 0 is active afterwards.
void bindFrameworkTextures(ffglex::FFGLShader& program, const FrameworkTextures& textures);
// Binds 0 on every unit bindFrameworkTextures used; leaves unit 0 active.
void unbindFrameworkTextures(const FrameworkTextures& textures);

}  // namespace orvo
