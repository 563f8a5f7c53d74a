// One real headless GL context per test process, made current on first use, plus small helpers
// to make fixture textures and read pixels back.
#pragma once

#include <GL/glew.h>

#include <string>
#include <vector>

namespace orvo::test {

// Creates (once) and makes current the process's test context; fails the calling test when
// there is none. Returns false in that case.
bool ensureGLContext();

// An RGBA texture filled with the given pixels (row 0 at the bottom). Caller deletes it.
GLuint makeTextureRGBA8(int width, int height, const std::vector<unsigned char>& rgba);
GLuint makeTextureRGBA32F(int width, int height, const std::vector<float>& rgba);

// Reads the colour attachment of the framebuffer bound for reading, as floats or bytes.
std::vector<float> readPixelsFloat(int x, int y, int width, int height);
std::vector<unsigned char> readPixelsRGBA8(int x, int y, int width, int height);

// Reads a whole 2D texture (level 0) as floats.
std::vector<float> readTextureFloat(GLuint texture, int width, int height);

// Drains and returns GL errors as text ("" when none).
std::string drainGLErrors();

}  // namespace orvo::test
