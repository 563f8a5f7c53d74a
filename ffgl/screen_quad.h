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
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
};

}  // namespace ffglex
