// GPU memory the plugin holds in textures, found from the host's side: every texture name of the
// context that the host did not create, with its level-0 size and internal format.
#pragma once

#include <GL/glew.h>

#include <vector>

namespace orvo::bench {

struct TextureGroup {
    int width = 0;
    int height = 0;
    GLenum format = 0;
    int count = 0;
    double bytes = 0.0;
};

struct TextureMemory {
    std::vector<TextureGroup> groups;  // largest first
    double bytes = 0.0;
    int textures = 0;
};

// Scans texture names 1..maxName on the current context, skipping the host's own.
TextureMemory texturesExcept(const std::vector<GLuint>& hostTextures, GLuint maxName = 4096);
const char* formatName(GLenum format);

// Resident memory of this process now and at its peak, in MiB.
double residentMiB();
double peakResidentMiB();

}  // namespace orvo::bench
