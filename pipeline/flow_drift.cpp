/*
 * Builds the flow drift pass from a header, two common-library sections found by name, and a main
 * that writes flowDriftAt for each texel. It draws the pass once a frame into a target it sizes
 * itself. draw ensures the target at the field's size through TargetSizing, then draws with the
 * main pass's resolution and the phase. releaseAll must run before destruction, because the
 * destructor asserts that the target is gone.
 */
#include "pipeline/flow_drift.h"

#include "shaders/common_library.h"

#include <cassert>
#include <string>

namespace orvo {

namespace {

const char* const kFlowDriftHeader = R"glsl(#version 410 core
in vec2 uv;
out vec4 fragColor;
uniform vec2 resolution;  // the main pass's: P space follows its aspect
uniform float driftPhase;  // time * Flow
)glsl";

// The library sections the drift is built from, as the effect text has them.
std::string librarySection(const char* name) {
    // This is a linear search by name. An unknown name fails the assert, or gives an empty section
    // where asserts are off.
    for (const shaders::LibrarySection& s : shaders::commonLibrarySections())
        if (std::string(s.name) == name) return s.text;
    assert(false && "no such library section");
    return {};
}

}  // namespace

// Blue is 0 and alpha 1; the RG16F target keeps only the two drift components.
const char* const kFlowDriftMain = R"glsl(void main()
{
    fragColor = vec4(flowDriftAt(toP(uv), driftPhase), 0.0, 1.0);
}
)glsl";

const PassDescriptorRef& flowDriftDescriptor() {
    // Built on first use. The header comes first, then the library sections, then main, which
    // calls toP and flowDriftAt from them.
    static const PassDescriptorRef pass = declarePass({
        "flow-drift",
        passVertexChunks(),
        {{"flow drift header", kFlowDriftHeader},
         {"common constants and coordinates", librarySection("common constants and coordinates")},
         {"common hashes and noise", librarySection("common hashes and noise")},
         {"flow drift main", kFlowDriftMain}},
        {},
        {{"resolution"}, {"driftPhase"}},
        "the drift target, `flowDriftSize` (pipeline/flow_drift.h): the field's size",
    });
    return pass;
}

// Width kFieldWidth and the context's field height, independent of the output size.
Size flowDriftSize(const FrameContext& ctx) { return {kFieldWidth, ctx.fieldHeight}; }

FlowDrift::FlowDrift() : OneProgramPass(flowDriftDescriptor()) {}

FlowDrift::~FlowDrift() { assert(!target_.allocated() && "flow drift destroyed with its target held"); }

GLuint FlowDrift::draw(const FrameContext& ctx, float phase, Size mainResolution) {
    const Size size = flowDriftSize(ctx);
    const TargetSizing::Outcome outcome = sizing_.ensure(
        size.width, size.height, target_.allocated(),
        [&] { return target_.Allocate(static_cast<unsigned>(size.width), static_cast<unsigned>(size.height), kFlowDriftFormat); },
        [&] { target_.Release(); });
    // A failed allocation or a program that is not ready returns 0, so the effect gets no drift
    // texture this frame.
    if (outcome == TargetSizing::Outcome::Failed || !ready()) return 0;
    const bool drawn = drawPass(target_, program_, {}, *ctx.quad, [&](PassProgram& p) {
        p.set("resolution", static_cast<float>(mainResolution.width), static_cast<float>(mainResolution.height));
        p.set("driftPhase", phase);
    });
    // The result is also 0 when drawPass reports the draw not made.
    return drawn ? target_.texture : 0;
}

void FlowDrift::releaseAll() {
    release();
    target_.Release();
    sizing_.forget();
}

}  // namespace orvo
