/*
 * Measures the textures the plugin holds by probing every GL texture name from 1 up to a limit on
 * the current context, skipping the host's, and grouping them by level-0 size and internal format.
 * It also reads this process's current and peak resident memory on Linux. texturesExcept binds
 * each texture it finds to GL_TEXTURE_2D and restores the previous 2D binding afterwards.
 */
#include "gpu_memory.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace orvo::bench {

namespace {

// Unlisted formats count as 4 bytes per texel, so their totals are estimates. For example,
// 1920x1080 RGBA16F gives 1920 × 1080 × 8 = 16,588,800 bytes.
int bytesPerTexel(GLenum format) {
    switch (format) {
        case GL_RGBA8: return 4;
        case GL_RGBA16F: return 8;
        case GL_RGBA32F: return 16;
        case GL_R8: return 1;
        case GL_RG16F: return 4;
        default: return 4;
    }
}

}  // namespace

const char* formatName(GLenum format) {
    switch (format) {
        case GL_RGBA8: return "RGBA8";
        case GL_RGBA16F: return "RGBA16F";
        case GL_RGBA32F: return "RGBA32F";
        default: return "other";
    }
}

TextureMemory texturesExcept(const std::vector<GLuint>& hostTextures, GLuint maxName) {
    TextureMemory memory;
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    for (GLuint name = 1; name <= maxName; ++name) {
        if (std::find(hostTextures.begin(), hostTextures.end(), name) != hostTextures.end()) continue;
        // Names that were never bound to a target are not textures and are skipped.
        if (!glIsTexture(name)) continue;
        glBindTexture(GL_TEXTURE_2D, name);
        GLint width = 0, height = 0, format = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        const double bytes = double(width) * height * bytesPerTexel(static_cast<GLenum>(format));
        auto same = [&](const TextureGroup& g) {
            return g.width == width && g.height == height && g.format == static_cast<GLenum>(format);
        };
        auto it = std::find_if(memory.groups.begin(), memory.groups.end(), same);
        if (it == memory.groups.end())
            it = memory.groups.insert(memory.groups.end(), TextureGroup{width, height, static_cast<GLenum>(format), 0, 0.0});
        it->count += 1;
        it->bytes += bytes;
        memory.bytes += bytes;
        memory.textures += 1;
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    // Groups end up in descending order of total bytes; std::sort leaves ties in no set order.
    std::sort(memory.groups.begin(), memory.groups.end(),
              [](const TextureGroup& a, const TextureGroup& b) { return a.bytes > b.bytes; });
    return memory;
}

double residentMiB() {
    double kib = 0.0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "VmRSS:", 6) == 0) kib = std::atof(line + 6);
        std::fclose(f);
    }
    return kib / 1024.0;
}

double peakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

}  // namespace orvo::bench
