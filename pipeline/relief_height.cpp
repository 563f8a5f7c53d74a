/*
 * Draws the frame's input into a float target of a given size once a frame, for the effect to
 * sample later. The program comes from a descriptor declared once. The target is sized through
 * TargetSizing before each draw, and releaseAll releases program and target together; it must run
 * before destruction. The fragment's main writes each texel's luma of the input sample as stored
 * in red and its alpha in green. reliefRadius maps Smooth to the radius uniform.
 */
#include "pipeline/relief_height.h"

#include "pipeline/texture_units.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace orvo {

namespace {

// hAt of the Gold look, once per texel: the luma of srcRGB at five taps.
const char* const kReliefHeightFragment = R"glsl(#version 410 core
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform vec2 resolution;  // the main pass's, which this target has
uniform float reliefRadius;
float LU(vec2 p) {
    vec4 c = texture(inputTexture, clamp(p, 0.0, 1.0) * maxUV);
    return c.a > 1e-4 ? dot(c.rgb, vec3(0.299, 0.587, 0.114)) / c.a : 0.0;
}
void main()
{
    vec4 c = texture(inputTexture, uv * maxUV);
    fragColor = vec4(dot(c.rgb, vec3(0.299, 0.587, 0.114)), c.a, 0.0, 1.0);
}
)glsl";

}  // namespace

const PassDescriptorRef& reliefHeightDescriptor() {
    static const PassDescriptorRef pass = declarePass({
        "relief-height",
        passVertexChunks(),
        {{"relief height", kReliefHeightFragment}},
        {{"inputTexture", kInputUnit}},
        {{"maxUV"}, {"resolution"}, {"reliefRadius"}},
        "the relief height target: the main pass's resolution, `workingSize` (pipeline/frame_math.h)",
    });
    return pass;
}

float reliefRadius(float smooth) {
    // A NaN from a host keeps the sharpest relief.
    const float s = std::isnan(smooth) ? 0.0f : std::clamp(smooth, 0.0f, 1.0f);
    return 1.0f + 8.0f * s;
}

ReliefHeight::ReliefHeight() : OneProgramPass(reliefHeightDescriptor()) {}

// releaseAll has to run before destruction; the check exists only in builds with asserts.
ReliefHeight::~ReliefHeight() { assert(!target_.allocated() && "relief height destroyed with its target held"); }

GLuint ReliefHeight::draw(const FrameContext& ctx, Size size, float radius) {
    const TargetSizing::Outcome outcome = sizing_.ensure(
        size.width, size.height, target_.allocated(),
        [&] { return target_.Allocate(static_cast<unsigned>(size.width), static_cast<unsigned>(size.height), kReliefHeightFormat); },
        [&] { target_.Release(); });
    // A failed allocation or an uncompiled program yields 0, and nothing is drawn.
    if (outcome == TargetSizing::Outcome::Failed || !ready()) return 0;
    const bool drawn = drawPass(target_, program_, {{"inputTexture", ctx.input}}, *ctx.quad, [&](PassProgram& p) {
        p.set("maxUV", ctx.maxUV[0], ctx.maxUV[1]);
        p.set("resolution", static_cast<float>(size.width), static_cast<float>(size.height));
        p.set("reliefRadius", radius);
    });
    return drawn ? target_.texture : 0;
}

void ReliefHeight::releaseAll() {
    release();
    target_.Release();
    sizing_.forget();
}

}  // namespace orvo
