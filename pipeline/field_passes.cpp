#include "pipeline/field_passes.h"

// Placeholder until the field passes land: the fields stage only advances the time step.
namespace orvo {

bool FieldPasses::compileFieldPrograms() { return true; }
bool FieldPasses::compileStabiliserAndPhysicsPrograms() { return true; }
void FieldPasses::release() {}
void FieldPasses::runStab(FrameContext&) {}

void FieldPasses::runFields(FrameContext& ctx, FieldTargets& fields, double* lastFrameTime) {
    ctx.dt = frameTimeStep(ctx.now, *lastFrameTime);
    *lastFrameTime = ctx.now;
    (void)fields;
}

GLuint FieldPasses::revealTexture() const { return 0; }

}  // namespace orvo
