// Counting GL objects from the host side, two ways: a census of the live objects of a context
// (every name up to the highest one handed out, asked with glIsTexture, glIsFramebuffer...), and
// a ledger that sits between the plugin and the GL entry points that create and delete objects
// and notes every deletion of a name that is not alive (a double delete) or that the plugin never
// created (somebody else's object).
#pragma once

#include <GL/glew.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace orvo::test {

enum GLObjectKind : int {
    kGLTexture = 0,
    kGLFramebuffer,
    kGLRenderbuffer,
    kGLBuffer,
    kGLVertexArray,
    kGLProgram,
    kGLShader,
    kGLQuery,
    kGLObjectKinds
};
extern const char* const kGLObjectKindNames[kGLObjectKinds];

struct GLObjectCensus {
    std::array<int, kGLObjectKinds> live{};

    int total() const;
    bool operator==(const GLObjectCensus& other) const { return live == other.live; }
    bool operator!=(const GLObjectCensus& other) const { return !(*this == other); }
    // "textures 12, framebuffers 12, ..." (kinds with none left out).
    std::string describe() const;
    // "" when equal, else "textures +2, programs -1" relative to before.
    std::string differenceFrom(const GLObjectCensus& before) const;
};

// The live objects of the current context. Queries count only once they have been begun.
GLObjectCensus takeGLObjectCensus();

// Installs itself over GLEW's entry points for framebuffers, renderbuffers, buffers, vertex
// arrays, programs, shaders and queries while it lives (one at a time). Textures are not
// routed through GLEW; the census counts them, and every texture of the plugin is deleted
// together with its framebuffer.
class GLObjectLedger {
public:
    GLObjectLedger();
    ~GLObjectLedger();
    GLObjectLedger(const GLObjectLedger&) = delete;
    GLObjectLedger& operator=(const GLObjectLedger&) = delete;

    // Objects created and deleted since construction or the last clearCounts(), per kind.
    int created(GLObjectKind kind) const;
    int deleted(GLObjectKind kind) const;
    int createdTotal() const;
    int deletedTotal() const;
    // Objects created while the ledger was installed and not deleted yet, all contexts.
    int aliveTotal() const;
    // Deletions of a name that was not alive, or alive but created before the ledger was installed.
    const std::vector<std::string>& doubleDeletes() const;
    const std::vector<std::string>& foreignDeletes() const;
    void clearCounts();
};

}  // namespace orvo::test
