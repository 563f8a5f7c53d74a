// Where an effect of the family may step into its frame: after the field passes and around the
// main draw (with the effect program current). The frame pipeline calls them; the effect's base
// class implements them, empty unless a derived effect overrides them.
#pragma once

#include <GL/glew.h>

namespace orvo {

class FrameHooks {
public:
    virtual void afterFieldPasses() {}
    // With the brand overlay on, before the effect's own hook.
    virtual void bindBrandUniforms(GLuint effectProgram) {}
    virtual void beforeMainDraw() {}
    virtual void afterMainDraw() {}
    // With the brand overlay on, after the effect's own hook.
    virtual void afterBrandDraw() {}

protected:
    ~FrameHooks() = default;
};

}  // namespace orvo
