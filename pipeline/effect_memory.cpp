// Effect memory: compilation and release, the "hist" stage, and the main pass's bindings.
#include "pipeline/effect_memory.h"

#include "gl/unit_textures.h"

#include <algorithm>

namespace orvo {

namespace {

// The Delay parameter, when an effect has one, overrides the echo interval (seconds).
constexpr double kMinDelay = 0.02;

}  // namespace

bool EffectMemory::compileVariant(ffglex::FFGLShader& program, const PassDescriptorRef& pass) {
    // A null descriptor means the variant is not wanted and counts as success, so only a real
    // compile failure returns false.
    return !pass || program.Compile(pass);
}

bool EffectMemory::compileStateAndPrePrograms(const PassDescriptorRef& state, const PassDescriptorRef& pre) {
    // The && stops early: when the state variant fails, the pre variant is not compiled.
    return compileVariant(stateProgram_, state) && compileVariant(preProgram_, pre);
}

bool EffectMemory::compileEchoProgram() { return echo_.compile(); }

void EffectMemory::release() {
    echo_.release();
    preProgram_.FreeGLResources();
    preTarget_.Release();
    preSizing_.forget();
    stateProgram_.FreeGLResources();
    statePair_.release();
    stateSizing_.forget();
    // A negative time makes the next runState a reset that clears the state pair.
    lastStateTime_ = -1.0;
}

void EffectMemory::runHist(FrameContext& ctx) {
    EchoSettings settings;
    settings.frames = settings_.echoFrames;
    settings.scale = settings_.echoScale;
    // A negative delay means the effect has no Delay parameter, so its echo interval is used;
    // otherwise the delay applies with a floor of 0.02 s, so 0.005 gives 0.02.
    settings.interval = ctx.params.delay >= 0.0f ? std::max(kMinDelay, static_cast<double>(ctx.params.delay))
                                                 : static_cast<double>(settings_.echoInterval);
    echo_.capture(ctx, settings);
}

bool EffectMemory::stateLent() const {
    // The state texture is lent only when the effect has a state pass and its pair is allocated at
    // a recorded size.
    return settings_.statePass && stateSizing_.recorded() && statePair_.allocated();
}

void EffectMemory::lendToMainPass(std::vector<UnitTexture>& textures) const {
    if (settings_.echoFrames > 0) echo_.lendTextures(settings_.echoFrames, textures);
    if (stateLent()) textures.push_back({"stateTex", kStateUnit, statePair_.latest().texture});
    if (settings_.prePass && preAvailable()) textures.push_back({"preTex", kPreUnit, preTarget_.texture});
}

void EffectMemory::setMainPassUniforms(ffglex::FFGLShader& program, double now) const {
    if (settings_.echoFrames > 0) echo_.setUniforms(program, now, settings_.echoFrames);
    if (stateLent()) {
        const RenderTarget& latest = statePair_.latest();
        // The texel size comes from the target the main pass reads, the latest of the pair.
        program.Set("stateTexel", 1.0f / static_cast<float>(latest.width), 1.0f / static_cast<float>(latest.height));
        program.Set("stateDt", stateDt_);
    }
    if (settings_.prePass && preAvailable())
        program.Set("preTexel", 1.0f / static_cast<float>(preTarget_.width),
                    1.0f / static_cast<float>(preTarget_.height));
}

}  // namespace orvo
