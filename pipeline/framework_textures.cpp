/*
 * Gathers the frame's textures into a FrameworkTextures and turns that into a unit list for the
 * effect program. A table of member pointers pairs each member with its unit and sampler name, so
 * one loop covers every slot.
 */
#include "pipeline/framework_textures.h"

#include "pipeline/field_targets.h"
#include "pipeline/texture_units.h"

namespace orvo {

namespace {

struct Slot {
    // Points to one FrameworkTextures member, which is read through textures.*texture.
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
    {&FrameworkTextures::relief, kReliefUnit, "reliefField"},
    {&FrameworkTextures::inertia, kInertiaUnit, "inertiaField"},
    {&FrameworkTextures::reveal, kRevealUnit, "revealField"},
};

}  // namespace

FrameworkTextures frameTextures(const FrameContext& ctx) {
    FrameworkTextures textures;
    textures.input = ctx.input;
    // ctx.fields must already be allocated. Each entry takes its pair's latest-written target.
    textures.mask = ctx.fields->field.latest().texture;
    // Without the motion pass this stays 0, so the motionField sampler is skipped.
    if (ctx.motionField) textures.motion = ctx.fields->motion.latest().texture;
    textures.physics = ctx.fields->physics.latest().texture;
    textures.drift = ctx.driftField;
    textures.relief = ctx.reliefField;
    return textures;
}

std::vector<UnitTexture> frameworkTextureList(const FrameworkTextures& textures) {
    std::vector<UnitTexture> list;
    list.reserve(16);
    // A texture of 0 is left out, so a feature that is off leaves its sampler unbound. The list
    // keeps the kSlots order.
    for (const Slot& s : kSlots)
        if (const GLuint texture = textures.*s.texture) list.push_back({s.sampler, s.unit, texture});
    return list;
}

}  // namespace orvo
