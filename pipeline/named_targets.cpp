/*
 * Keeps named render targets in declaration order and finds them by linear search. Each frame,
 * ensure sizes and clears a target, a pass draws into destination, and drawn makes what it drew
 * the latest. A target its own pass reads holds two textures, and latest flips between indices 0
 * and 1, so destination is never the texture being read. release drops the GL objects but keeps
 * the declarations.
 */
#include "pipeline/named_targets.h"

namespace orvo {

void NamedTargets::declare(const NamedTargetDeclaration& declaration) {
    // A repeated name is ignored, so the first declaration's flags stay.
    if (find(declaration.name)) return;
    entries_.emplace_back();
    entries_.back().declaration = declaration;
}

NamedTargets::Entry* NamedTargets::find(const std::string& name) {
    for (Entry& e : entries_)
        if (e.declaration.name == name) return &e;
    return nullptr;
}

const NamedTargets::Entry* NamedTargets::find(const std::string& name) const {
    for (const Entry& e : entries_)
        if (e.declaration.name == name) return &e;
    return nullptr;
}

bool NamedTargets::ensure(const std::string& name, int width, int height) {
    Entry* e = find(name);
    if (!e) return false;
    // Sizes below 1, negative ones included, become 1 before the unsigned cast.
    const unsigned w = static_cast<unsigned>(width < 1 ? 1 : width);
    const unsigned h = static_cast<unsigned>(height < 1 ? 1 : height);
    const int count = e->declaration.readByItsPass ? 2 : 1;
    bool fresh = false;
    for (int i = 0; i < count; ++i) {
        RenderTarget& t = e->targets[i];
        // Only a missing target, or one whose size differs, is reallocated.
        if (t.allocated() && t.width == w && t.height == h) continue;
        t.Release();
        if (!t.Allocate(w, h, e->declaration.floatTarget ? GL_RGBA32F : GL_RGBA8)) {
            // Both are released even when only the second failed, so a pair is never left half
            // allocated.
            e->targets[0].Release();
            e->targets[1].Release();
            return false;
        }
        fresh = true;
    }
    // Both textures of a pair are cleared even when only one was new, and a fresh entry starts
    // reading from index 0.
    if (fresh || !e->declaration.persistent) {
        for (int i = 0; i < count; ++i) clearTarget(e->targets[i]);
        if (fresh) e->latest = 0;
    }
    return true;
}

const RenderTarget* NamedTargets::latestTarget(const std::string& name) const {
    const Entry* e = find(name);
    return e && e->targets[e->latest].allocated() ? &e->targets[e->latest] : nullptr;
}

GLuint NamedTargets::latest(const std::string& name) const {
    const RenderTarget* t = latestTarget(name);
    return t ? t->texture : 0;
}

const RenderTarget* NamedTargets::destination(const std::string& name) const {
    const Entry* e = find(name);
    if (!e) return nullptr;
    // For a single target, destination and latest are the same texture.
    const RenderTarget& t = e->targets[e->declaration.readByItsPass ? e->latest ^ 1 : e->latest];
    return t.allocated() ? &t : nullptr;
}

void NamedTargets::drawn(const std::string& name) {
    Entry* e = find(name);
    if (e && e->declaration.readByItsPass) e->latest ^= 1;
}

void NamedTargets::release() {
    for (Entry& e : entries_) {
        e.targets[0].Release();
        e.targets[1].Release();
        e.latest = 0;
    }
}

size_t NamedTargets::allocatedCount() const {
    size_t n = 0;
    for (const Entry& e : entries_) n += e.targets[0].allocated() + e.targets[1].allocated();
    return n;
}

}  // namespace orvo
