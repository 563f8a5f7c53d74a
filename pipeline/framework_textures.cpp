#include "pipeline/framework_textures.h"

#include "pipeline/texture_units.h"

#include <iterator>

namespace orvo {

namespace {

struct Slot {
    GLuint FrameworkTextures::*texture;
    GLuint unit;
    const char* sampler;
};

// Bound in this order, unbound in the reverse.
constexpr Slot kSlots[] = {
    {&FrameworkTextures::input, kInputUnit, "inputTexture"},
    {&FrameworkTextures::mask, kMaskUnit, "maskField"},
    {&FrameworkTextures::motion, kMotionUnit, "motionField"},
    {&FrameworkTextures::physics, kPhysicsUnit, "physField"},
    {&FrameworkTextures::drift, kDriftUnit, "driftField"},
    {&FrameworkTextures::inertia, kInertiaUnit, "inertiaField"},
    {&FrameworkTextures::reveal, kRevealUnit, "revealField"},
};

void bindOnUnit(GLuint unit, GLuint texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

}  // namespace

void bindFrameworkTextures(ffglex::FFGLShader& program, const FrameworkTextures& textures) {
    for (const Slot& s : kSlots) {
        const GLuint texture = textures.*s.texture;
        if (!texture) continue;
        bindOnUnit(s.unit, texture);
        program.SetInt(s.sampler, static_cast<int>(s.unit));
    }
    glActiveTexture(GL_TEXTURE0 + kMaskUnit);
}

void unbindFrameworkTextures(const FrameworkTextures& textures) {
    for (auto it = std::rbegin(kSlots); it != std::rend(kSlots); ++it)
        if (textures.*(it->texture)) bindOnUnit(it->unit, 0);
    glActiveTexture(GL_TEXTURE0 + kInputUnit);
}

}  // namespace orvo
