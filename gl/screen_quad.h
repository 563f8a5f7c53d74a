// The full-screen quad every pass draws: two triangles over the viewport, each vertex
// u, v, x, y, z; attribute 0 the position, attribute 1 the 0..1 coordinate (0,0 bottom-left).
#pragma once

#include <GL/glew.h>

namespace ffglex {

class FFGLScreenQuad {
public:
    FFGLScreenQuad() = default;
    ~FFGLScreenQuad();
    FFGLScreenQuad(const FFGLScreenQuad&) = delete;
    FFGLScreenQuad& operator=(const FFGLScreenQuad&) = delete;

    bool Initialise();
    void Draw() const;
    void Release();
    bool IsReady() const { return vao_ != 0; }

private:
    friend class ScopedQuadVertexArray;

    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    mutable bool held_ = false;  // a ScopedQuadVertexArray restores the binding for us
};

// For the many draws of one frame: while open, Draw binds the quad's vertex array without asking
// for the current binding and putting it back each time; the binding found when the scope
// opened is restored once when it closes.
class ScopedQuadVertexArray {
public:
    explicit ScopedQuadVertexArray(const FFGLScreenQuad& quad);
    ~ScopedQuadVertexArray();
    ScopedQuadVertexArray(const ScopedQuadVertexArray&) = delete;
    ScopedQuadVertexArray& operator=(const ScopedQuadVertexArray&) = delete;

private:
    const FFGLScreenQuad& quad_;
    bool outerHeld_;
    GLint previous_ = 0;
};

}  // namespace ffglex
