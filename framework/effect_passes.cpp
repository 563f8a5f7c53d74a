/*
 * Turns an assembled effect text into a declared pass. The kit's pass gets the text's chunks as
 * fragment chunks, then the samplers and uniforms the framework binds, chosen by the features and
 * the variant, and a description of where it draws. The pre variant gets only what feeds it. The
 * state variant also reads the pre-pass. Only the main variant gets the reveal, inertia, echo and
 * brand bindings.
 */
#include "framework/effect_passes.h"

#include "pipeline/texture_units.h"

#include <string>

namespace orvo::framework {

PassDescriptorRef effectPass(PassDescriptor pass, const AssembledText& text, const EffectPassFeatures& f,
                             EffectVariant variant) {
    std::vector<ChunkLines> sections;
    // Each chunk's name and line span go to splitIntoChunks, which cuts the text along them in
    // text order.
    for (const TextChunk& c : text.chunks) sections.push_back({c.name, c.firstLine, c.lineCount});
    for (ShaderChunk& c : splitIntoChunks(text.text, sections)) pass.fragment.push_back(std::move(c));

    const bool main = variant == EffectVariant::Main;
    // Everything is lent to the effect's own code, which reads what it wants of it.
    auto sampler = [&](const char* name, GLuint unit) { pass.samplers.push_back({name, unit, true}); };
    auto uniform = [&](const char* name) { pass.uniforms.push_back({name, true}); };
    sampler("maskField", kMaskUnit);
    if (f.motionPass) sampler("motionField", kMotionUnit);
    sampler("physField", kPhysicsUnit);
    if (f.flowDrift) sampler("driftField", kDriftUnit);
    if (f.reliefHeight) sampler("reliefField", kReliefUnit);
    uniform("fieldTexel");
    uniform("beatClock");
    if (main && f.motionReveal) sampler("revealField", kRevealUnit);
    if (main && f.genericInertia) {
        sampler("inertiaField", kInertiaUnit);
        uniform("fxInertiaPre");
    }
    if (main && f.echoFrames > 0) {
        // All four echo samplers are bound whenever any echo frames are requested; echoFrames 2,
        // for example, still lends echoTex0 to echoTex3.
        for (int i = 0; i < 4; ++i) sampler(("echoTex" + std::to_string(i)).c_str(), kEchoFirstUnit + GLuint(i));
        uniform("echoAge");
        uniform("echoCount");
    }
    // The pre-pass feeds the state passes and the main pass; the state feeds the main pass.
    if (f.prePass && variant != EffectVariant::Pre) {
        sampler("preTex", kPreUnit);
        uniform("preTexel");
    }
    // The pre pass never samples preTex itself, but it still gets preTexel.
    if (variant == EffectVariant::Pre) uniform("preTexel");
    if (f.statePass && variant != EffectVariant::Pre) {
        sampler("stateTex", kStateUnit);
        uniform("stateTexel");
        uniform("stateDt");
    }
    // Only the state variant gets stateIter.
    if (variant == EffectVariant::State) uniform("stateIter");
    if (main && f.brandOverlay)
        for (const char* name : {"brandTex", "brandRow", "brandLines", "brandLogo", "brandLogoInfo", "brandLogoPos"})
            uniform(name);
    switch (variant) {
        case EffectVariant::Main:
            pass.destination =
                "the framebuffer the host bound, the render-scale target or the debris source target, "
                "`workingSize` (pipeline/frame_math.h)";
            break;
        case EffectVariant::Pre:
            pass.destination = "the pre-pass target, `preSize` (pipeline/effect_memory_sizes.h)";
            // Pre and state passes take their viewport from the destination target; the main pass
            // keeps the kit pass's own viewport setting.
            pass.viewport = PassViewport::Destination;
            break;
        case EffectVariant::State:
            pass.destination = "the state pair's other target, `stateSize` (pipeline/effect_memory_sizes.h)";
            pass.viewport = PassViewport::Destination;
            break;
    }
    return declarePass(std::move(pass));
}

}  // namespace orvo::framework
