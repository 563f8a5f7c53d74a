#include "pipeline/framework_textures.h"

#include "gl/unit_textures.h"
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

constexpr std::size_t kSlotCount = std::size(kSlots);

// The slots with a texture, in bind order; their count.
std::size_t boundSlots(const FrameworkTextures& textures, UnitTexture (&list)[kSlotCount]) {
    std::size_t count = 0;
    for (const Slot& s : kSlots)
        if (const GLuint texture = textures.*s.texture) list[count++] = {s.sampler, s.unit, texture};
    return count;
}

}  // namespace

void bindFrameworkTextures(ffglex::FFGLShader& program, const FrameworkTextures& textures) {
    UnitTexture list[kSlotCount];
    bindUnitTextures(program, list, boundSlots(textures, list));
}

void unbindFrameworkTextures(const FrameworkTextures& textures) {
    UnitTexture list[kSlotCount];
    unbindUnitTextures(list, boundSlots(textures, list));
}

}  // namespace orvo
