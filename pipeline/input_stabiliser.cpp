#include "pipeline/input_stabiliser.h"

#include "pipeline/field_targets.h"

#include <algorithm>

namespace orvo {

// Large alpha steps pass at once (k reaches 1 at a change of 0.45); small flicker is blended
// with weight amin. Where the new alpha has almost vanished the previous colour survives while
// the alpha fades. uv covers the whole input texture, not only the visible picture.
const char* const kInputStabiliserFragment = R"glsl(#version 410 core
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform sampler2D prevTex;
uniform float amin;
uniform float warm;

void main()
{
    vec4 c = texture(inputTexture, uv);
    vec4 p = texture(prevTex, uv);
    float k = clamp(amin + smoothstep(0.1, 0.45, abs(c.a - p.a)), 0.0, 1.0);
    float alpha = warm > 0.5 ? mix(p.a, c.a, k) : c.a;
    vec3 straight = c.a > 0.02 ? c.rgb / c.a : (p.a > 0.001 ? p.rgb / p.a : vec3(0.0));
    fragColor = vec4(straight * alpha, alpha);
}
)glsl";

Size stabiliserSize(int inputHardwareWidth, int inputHardwareHeight, float scale, Size working) {
    Size size{std::max(1, inputHardwareWidth), std::max(1, inputHardwareHeight)};
    if (scale < 0.999f) {
        size.width = std::min(size.width, working.width);
        size.height = std::min(size.height, working.height);
    }
    return size;
}

const PassDescriptorRef& inputStabiliserDescriptor() {
    static const PassDescriptorRef pass = declarePass({
        "input-stabiliser",
        passVertexChunks(),
        {{"input stabiliser", kInputStabiliserFragment}},
        {{"inputTexture", 0}, {"prevTex", 1}},
        {{"amin"}, {"warm"}},
        "the stabiliser pair's other target, `stabiliserSize` (pipeline/input_stabiliser.h), the input's size",
    });
    return pass;
}

InputStabiliser::InputStabiliser() : OneProgramPass(inputStabiliserDescriptor()) {}

void InputStabiliser::release() {
    OneProgramPass::release();
    pair_.release();
    sizing_.forget();
    wasOn = false;
}

bool InputStabiliser::ensure(Size size, bool* reallocated) {
    const TargetSizing::Outcome outcome = sizing_.ensure(
        size.width, size.height, pair_.allocated(),
        [&] { return pair_.reallocate(static_cast<unsigned>(size.width), static_cast<unsigned>(size.height), GL_RGBA8); },
        [&] { pair_.release(); });
    *reallocated = outcome != TargetSizing::Outcome::Kept;
    if (*reallocated) restart();
    if (outcome != TargetSizing::Outcome::Reallocated) return outcome == TargetSizing::Outcome::Kept;
    // Where the new alpha has almost vanished the pass keeps the previous frame's colour, even
    // during warm-up; a fresh pair must hold transparent black there, not whatever the driver
    // left in new textures.
    clearTarget(pair_.targets[0]);
    clearTarget(pair_.targets[1]);
    return true;
}

void InputStabiliser::draw(FrameContext& ctx, float amin) {
    drawPass(pair_.other(), program_, {{"inputTexture", ctx.input}, {"prevTex", pair_.latest().texture}},
             *ctx.quad, [&](PassProgram& p) {
                 p.set("amin", amin);
                 p.set("warm", warmFlag(warm));
             });
    pair_.flip();
    countDown(warm);
    ctx.input = pair_.latest().texture;
}

}  // namespace orvo
