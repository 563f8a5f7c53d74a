#include "pipeline/field_targets.h"

namespace orvo {

bool FieldTargets::ensure(int w, int h, bool motionPass, bool genericInertia, double* lastFrameTime) {
    if (w == width && h == height && mask.allocated() && blurTemp.allocated()) return true;

    const unsigned uw = static_cast<unsigned>(w), uh = static_cast<unsigned>(h);
    maskAndMotionOutputs[0].Release();
    maskAndMotionOutputs[1].Release();
    mask.Release();
    blurTemp.Release();
    if (!mask.Allocate(uw, uh, GL_RGBA16F) || !blurTemp.Allocate(uw, uh, GL_RGBA16F) ||
        !field.reallocate(uw, uh, GL_RGBA16F))
        return false;
    fieldWarm = 2;

    if (motionPass) {
        if (!motion.reallocate(uw, uh, GL_RGBA16F)) return false;
        clearTarget(motion.targets[0]);
        clearTarget(motion.targets[1]);
        motionWarm = 2;
        for (int i = 0; i < 2; ++i)
            if (!maskAndMotionOutputs[i].Attach({&mask, &motion.targets[i]})) return false;
    }

    physicsOutputs[0].Release();
    physicsOutputs[1].Release();
    flowTerms.Release();
    if (!physics.reallocate(uw, uh, GL_RGBA16F) || !physicsVel.reallocate(uw, uh, GL_RGBA16F) ||
        !flowTerms.Allocate(uw, uh, flowTermsFormat))
        return false;
    for (int i = 0; i < 2; ++i)
        if (!physicsOutputs[i].Attach({&physicsVel.targets[i], &physics.targets[i]})) return false;
    if (genericInertia) {
        inertia.Release();
        if (!inertia.Allocate(uw, uh, GL_RGBA16F)) return false;
    }
    for (RenderTarget* t : {&physics.targets[0], &physics.targets[1], &physicsVel.targets[0], &physicsVel.targets[1]})
        clearTarget(*t);
    physicsWarm = 2;
    if (lastFrameTime) *lastFrameTime = -1.0;

    width = w;
    height = h;
    return true;
}

void FieldTargets::release() {
    maskAndMotionOutputs[0].Release();
    maskAndMotionOutputs[1].Release();
    mask.Release();
    blurTemp.Release();
    field.release();
    motion.release();
    physics.release();
    physicsVel.release();
    inertia.Release();
    physicsOutputs[0].Release();
    physicsOutputs[1].Release();
    flowTerms.Release();
    width = height = 0;
}

}  // namespace orvo
