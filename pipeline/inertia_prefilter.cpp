/*
 * Declares the pre-filter pass once, as a function-local static, and draws it as one quad. The
 * quad reads the physics pair's latest target and writes the inertia target.
 */
#include "pipeline/inertia_prefilter.h"

#include <algorithm>

namespace orvo {

// Nine taps on a golden-angle spiral of radius 0.04; the centre counts twice (weights sum to 10).
const char* const kInertiaPrefilterFragment = R"glsl(#version 410 core
in vec2 uv;
out vec4 fragColor;
uniform sampler2D physTex;
uniform float aspYX;

void main()
{
    vec2 sum = 2.0 * texture(physTex, clamp(uv, 0.0, 1.0)).ba;
    for (int k = 1; k < 9; k++) {
        float angle = 2.39996 * float(k);
        float radius = 0.04 * sqrt(float(k) / 8.0);
        vec2 o = vec2(cos(angle) * radius * aspYX, sin(angle) * radius);
        sum += texture(physTex, clamp(uv + o, 0.0, 1.0)).ba;
    }
    fragColor = vec4(sum / 10.0, 0.0, 1.0);
}
)glsl";

float inertiaAspect(const GLint hostViewport[4]) {
    // Clamping the width to 1 avoids dividing by zero. For example, 1920x1080 gives 0.5625, which
    // narrows the x offsets in uv.
    return static_cast<float>(hostViewport[3]) / static_cast<float>(std::max(1, hostViewport[2]));
}

const PassDescriptorRef& inertiaPrefilterDescriptor() {
    // physTex is bound to unit 0, and aspYX is the only uniform that the draw sets.
    static const PassDescriptorRef pass = declarePass({
        "inertia-prefilter",
        passVertexChunks(),
        {{"inertia pre-filter", kInertiaPrefilterFragment}},
        {{"physTex", 0}},
        {{"aspYX"}},
        "the inertia target, the field's size, when `inertiaPrefilterWanted` (pipeline/frame_math.h)",
    });
    return pass;
}

InertiaPrefilter::InertiaPrefilter() : OneProgramPass(inertiaPrefilterDescriptor()) {}

void InertiaPrefilter::draw(const FrameContext& ctx, FieldTargets& fields) {
    // This has to run after the physics pass writes its latest target, because it samples that
    // target's b and a channels.
    drawPass(fields.inertia, program_, {{"physTex", fields.physics.latest().texture}}, *ctx.quad,
             [&](PassProgram& p) { p.set("aspYX", inertiaAspect(ctx.hostViewport)); });
}

}  // namespace orvo
