/*
 * Allocates, checks, restarts and releases the field targets. ensure gives TargetSizing the
 * completeness check, an allocation routine and a release, and only a reallocation restarts the
 * histories. allocate makes the targets, then attaches the multi-target framebuffers to them.
 * release frees those framebuffers before the targets.
 */
#include "pipeline/field_targets.h"

namespace orvo {

void FieldHistory::restart(bool clearContents) {
    warm = 2;
    if (!clearContents) return;
    clearTarget(targets[0]);
    clearTarget(targets[1]);
}

bool PhysicsHistory::allocated() const {
    return body[0].allocated() && body[1].allocated() && spring[0].allocated() && spring[1].allocated();
}

bool PhysicsHistory::reallocate(unsigned width, unsigned height, GLenum internalFormat) {
    // Releasing first frees the old targets before those of the new size are made.
    release();
    for (RenderTarget* t : {&body[0], &body[1], &spring[0], &spring[1]})
        if (!t->Allocate(width, height, internalFormat)) {
            // A failure on any of the four also releases those already made, so the history is
            // never left partly allocated.
            release();
            return false;
        }
    return true;
}

void PhysicsHistory::release() {
    for (RenderTarget* t : {&body[0], &body[1], &spring[0], &spring[1]}) t->Release();
}

void PhysicsHistory::restart() {
    warm = 2;
    // Physics always clears its targets, unlike FieldHistory, whose clear is optional.
    for (const RenderTarget* t : {&body[0], &body[1], &spring[0], &spring[1]}) clearTarget(*t);
}

bool FieldTargets::complete(bool motionPass, bool genericInertia) const {
    // Motion, its framebuffers and the inertia target count only when their feature is on.
    return mask.allocated() && blurTemp.allocated() && field.allocated() && physics.allocated() &&
           flowTerms.allocated() && neighbourTerms.allocated() &&
           flowOutputs.allocated() && physicsOutputs[0].allocated() &&
           physicsOutputs[1].allocated() &&
           (!motionPass || (motion.allocated() && maskAndMotionOutputs[0].allocated() &&
                            maskAndMotionOutputs[1].allocated())) &&
           (!genericInertia || inertia.allocated());
}

bool FieldTargets::allocate(unsigned w, unsigned h, bool motionPass, bool genericInertia) {
    // An early false returns with earlier targets still allocated; release() frees whatever is
    // held.
    if (!mask.Allocate(w, h, GL_RGBA16F) || !blurTemp.Allocate(w, h, GL_RGBA16F) || !field.reallocate(w, h, GL_RGBA16F))
        return false;
    if (motionPass) {
        if (!motion.reallocate(w, h, GL_RGBA16F)) return false;
        for (int i = 0; i < 2; ++i)
            if (!maskAndMotionOutputs[i].Attach({&mask, &motion.targets[i]})) return false;
    }
    if (!physics.reallocate(w, h, GL_RGBA16F) ||
        !flowTerms.Allocate(w, h, kFlowTermsFormat) || !neighbourTerms.Allocate(w, h, GL_RGBA16F) ||
        !flowOutputs.Attach({&flowTerms, &neighbourTerms}))
        return false;
    for (int i = 0; i < 2; ++i)
        if (!physicsOutputs[i].Attach({&physics.spring[i], &physics.body[i]})) return false;
    return !genericInertia || inertia.Allocate(w, h, GL_RGBA16F);
}

bool FieldTargets::ensure(int w, int h, bool motionPass, bool genericInertia, bool* restarted) {
    if (restarted) *restarted = false;
    const TargetSizing::Outcome outcome = sizing_.ensure(
        w, h, complete(motionPass, genericInertia),
        [&] { return allocate(static_cast<unsigned>(w), static_cast<unsigned>(h), motionPass, genericInertia); },
        [&] { release(); });
    // Kept returns true and Failed returns false, and neither touches a history.
    if (outcome != TargetSizing::Outcome::Reallocated) return outcome == TargetSizing::Outcome::Kept;

    // A new size: every history restarts.
    field.restart(false);
    if (motionPass) motion.restart(true);
    physics.restart();
    if (restarted) *restarted = true;
    return true;
}

void FieldTargets::release() {
    // The framebuffers first: they only refer to the targets' textures.
    for (MultiTargetFramebuffer* f : {&maskAndMotionOutputs[0], &maskAndMotionOutputs[1], &physicsOutputs[0],
                                      &physicsOutputs[1], &flowOutputs})
        f->Release();
    mask.Release();
    blurTemp.Release();
    field.release();
    motion.release();
    physics.release();
    inertia.Release();
    flowTerms.Release();
    neighbourTerms.Release();
    // The recorded size goes with the targets.
    sizing_.forget();
}

}  // namespace orvo
