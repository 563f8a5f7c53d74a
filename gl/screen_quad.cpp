/*
 * Builds the quad's vertex array and buffer, draws them as two triangles, and deletes both names
 * on release. Draw either saves and restores the vertex-array binding on each call or, while a
 * ScopedQuadVertexArray has set the shared held_ flag, leaves that restore to the scope's
 * destructor. Initialise must succeed before Draw does anything.
 */
#include "gl/screen_quad.h"

#include <cassert>

namespace ffglex {

namespace {
// u, v, x, y, z
const float kVertices[6][5] = {
    {0, 0, -1, -1, 0}, {1, 0, 1, -1, 0}, {1, 1, 1, 1, 0},
    {0, 0, -1, -1, 0}, {1, 1, 1, 1, 0},  {0, 1, -1, 1, 0},
};
}  // namespace

FFGLScreenQuad::~FFGLScreenQuad() { assert(vao_ == 0 && "screen quad destroyed with GL names held"); }

bool FFGLScreenQuad::Initialise() {
    // Releasing first means a second Initialise does not leak the earlier names.
    Release();
    GLint previousVao = 0, previousBuffer = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousVao);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof kVertices, kVertices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // Each vertex is 5 floats, a 20-byte stride for both attributes: the position is the last
    // three, from byte 8, and the coordinate the first two, from byte 0.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glBindVertexArray(static_cast<GLuint>(previousVao));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previousBuffer));
    // True only when both names were generated; the host's bindings are put back in either case.
    return vao_ != 0 && vbo_ != 0;
}

void FFGLScreenQuad::Draw() const {
    if (!vao_) return;
    if (held_) {
        // Bound again all the same: a hook between two draws may have bound another array.
        glBindVertexArray(vao_);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        return;
    }
    GLint previousVao = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousVao);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(static_cast<GLuint>(previousVao));
}

void FFGLScreenQuad::Release() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    vbo_ = vao_ = 0;
}

// A nested scope finds held_ already set, records that in outerHeld_ and does nothing, so only the
// outermost scope saves and later restores the binding.
ScopedQuadVertexArray::ScopedQuadVertexArray(const FFGLScreenQuad& quad) : quad_(quad), outerHeld_(quad.held_) {
    if (outerHeld_) return;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previous_);
    quad_.held_ = true;
}

ScopedQuadVertexArray::~ScopedQuadVertexArray() {
    // Only the scope that set held_ clears it and rebinds the array it found.
    if (outerHeld_) return;
    quad_.held_ = false;
    glBindVertexArray(static_cast<GLuint>(previous_));
}

}  // namespace ffglex
