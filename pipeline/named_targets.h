// Render targets known by name, for effects whose passes draw into targets that later passes
// (or later frames) read by that name: ISF's PASSES, the general form of the effect memory's
// pre-pass target and state pair. Each has a size set every frame, a format (8-bit or 32-bit
// float), and whether it keeps its contents from frame to frame. A target that its own pass
// reads is a ping-pong pair, so a pass never samples the texture it draws into. All of them go
// at GL de-initialisation with the rest of the effect's targets.
#pragma once

#include "gl/render_target.h"

#include <GL/glew.h>

#include <string>
#include <vector>

namespace orvo {

struct NamedTargetDeclaration {
    std::string name;
    bool persistent = false;  // keeps its contents across frames (cleared when its size changes)
    bool floatTarget = false; // GL_RGBA32F, else GL_RGBA8
    bool readByItsPass = false;  // a pass that draws it also reads it: two textures
};

class NamedTargets {
public:
    NamedTargets() = default;
    NamedTargets(const NamedTargets&) = delete;
    NamedTargets& operator=(const NamedTargets&) = delete;

    // Before the first frame; a name declared twice keeps the first declaration.
    void declare(const NamedTargetDeclaration& declaration);
    bool declared(const std::string& name) const { return find(name) != nullptr; }

    // At the start of a frame: the target at this size (at least 1 x 1). A new or resized target
    // is cleared to (0, 0, 0, 0); a target that does not persist is cleared every frame. False
    // when it cannot be allocated (it is then left unallocated and tried again next frame).
    bool ensure(const std::string& name, int width, int height);

    // The texture holding the latest contents; 0 when the target is not allocated.
    GLuint latest(const std::string& name) const;
    const RenderTarget* latestTarget(const std::string& name) const;
    // Where a pass that draws the target draws: the second texture when its pass reads it.
    const RenderTarget* destination(const std::string& name) const;
    // After that pass: what it drew becomes the latest.
    void drawn(const std::string& name);

    // Every texture and framebuffer; the names and specs stay for the next GL initialisation.
    void release();
    // GL names held, for tests.
    size_t allocatedCount() const;

private:
    struct Entry {
        NamedTargetDeclaration declaration;
        RenderTarget targets[2];
        int latest = 0;
    };
    Entry* find(const std::string& name);
    const Entry* find(const std::string& name) const;

    std::vector<Entry> entries_;
};

}  // namespace orvo
