// The one way a draw of ours puts textures on texture units and takes them off again. Every
// sampler binding of the framework's passes, the effect program and its variants, the echo ring,
// the debris and the ISF passes goes through these two calls, so one end state holds after each:
// - bindUnitTextures: each texture (0 included) bound as GL_TEXTURE_2D on its unit, each named
//   sampler of the current program pointing at its unit, and unit 0 active;
// - unbindUnitTextures: 0 on every unit of the list, and unit 0 active.
// What the host had on those units comes back at the end of the frame (ScopedFrameState).
#pragma once

#include "gl/shader.h"

#include <GL/glew.h>

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace orvo {

struct UnitTexture {
    const char* sampler;  // the sampler uniform reading the unit; null when the caller sets it
    GLuint unit;
    GLuint texture;       // 0 leaves the unit empty
};

void bindUnitTextures(ffglex::FFGLShader& program, const UnitTexture* textures, std::size_t count);
void unbindUnitTextures(const UnitTexture* textures, std::size_t count);

inline void bindUnitTextures(ffglex::FFGLShader& program, const std::vector<UnitTexture>& textures) {
    bindUnitTextures(program, textures.data(), textures.size());
}
inline void unbindUnitTextures(const std::vector<UnitTexture>& textures) {
    unbindUnitTextures(textures.data(), textures.size());
}
inline void bindUnitTextures(ffglex::FFGLShader& program, std::initializer_list<UnitTexture> textures) {
    bindUnitTextures(program, textures.begin(), textures.size());
}
inline void unbindUnitTextures(std::initializer_list<UnitTexture> textures) {
    unbindUnitTextures(textures.begin(), textures.size());
}

}  // namespace orvo
