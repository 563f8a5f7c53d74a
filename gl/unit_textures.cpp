/*
 * Binds each listed texture on its unit and points its named sampler there, then unbinds them in
 * reverse order; both leave unit 0 active.
 */
#include "gl/unit_textures.h"

namespace orvo {

void bindUnitTextures(ffglex::FFGLShader& program, const UnitTexture* textures, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const UnitTexture& t = textures[i];
        glActiveTexture(GL_TEXTURE0 + t.unit);
        glBindTexture(GL_TEXTURE_2D, t.texture);
        // glUniform1i writes to the current program, so the program must be in use before binding.
        if (t.sampler) program.SetInt(t.sampler, static_cast<int>(t.unit));
    }
    glActiveTexture(GL_TEXTURE0);
}

void unbindUnitTextures(const UnitTexture* textures, std::size_t count) {
    for (std::size_t i = count; i-- > 0;) {
        glActiveTexture(GL_TEXTURE0 + textures[i].unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace orvo
