// Effect memory: compilation and release, the "hist" stage, and the main pass's bindings.
#include "pipeline/effect_memory.h"

#include "framework/fx_base.h"

#include <algorithm>

namespace orvo {

namespace {

// The Delay parameter, when an effect has one, overrides the echo interval (seconds).
constexpr double kMinDelay = 0.02;

void bindOnUnit(GLuint unit, GLuint texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

}  // namespace

bool EffectMemory::compileVariant(ffglex::FFGLShader& program, bool wanted, bool pre) {
    if (!wanted) return true;
    const framework::AssembledText& text = pre ? owner_.GetPrePassText() : owner_.GetStatePassText();
    const int prefix = owner_.FragmentPrefixLineCount();
    return program.Compile(owner_.GetVertexShader(), owner_.BuildFragmentShaderFor(text.text),
                           [&text, prefix](int line) { return framework::describeLine(text, prefix, line); });
}

bool EffectMemory::compileStateAndPrePrograms() {
    return compileVariant(stateProgram_, owner_.statePass, false) && compileVariant(preProgram_, owner_.prePass, true);
}

bool EffectMemory::compileEchoProgram() { return echo_.compile(); }

void EffectMemory::release() {
    echo_.release();
    preProgram_.FreeGLResources();
    preTarget_.Release();
    preSize_ = {};
    stateProgram_.FreeGLResources();
    statePair_.release();
    stateSize_ = {};
    lastStateTime_ = -1.0;
}

void EffectMemory::runHist(FrameContext& ctx) {
    EchoSettings settings;
    settings.frames = owner_.echoFrames;
    settings.scale = owner_.echoScale;
    settings.interval = owner_.params_.delay ? std::max(kMinDelay, static_cast<double>(owner_.params_.delay->GetValue()))
                                             : static_cast<double>(owner_.echoInterval);
    echo_.capture(ctx, settings);
}

void EffectMemory::bindForMainPass(const FrameContext& ctx) {
    ffglex::FFGLShader& program = owner_.shader;
    boundEcho_ = owner_.echoFrames > 0 && echo_.bind(program, ctx.now, owner_.echoFrames);

    boundState_ = owner_.statePass && stateSize_.width > 0 && statePair_.allocated();
    if (boundState_) {
        const RenderTarget& latest = statePair_.targets[statePair_.index];
        bindOnUnit(kStateUnit, latest.texture);
        program.SetInt("stateTex", static_cast<int>(kStateUnit));
        program.Set("stateTexel", 1.0f / static_cast<float>(latest.width), 1.0f / static_cast<float>(latest.height));
        program.Set("stateDt", stateDt_);
    }

    boundPre_ = owner_.prePass && preAvailable();
    if (boundPre_) {
        bindOnUnit(kPreUnit, preTarget_.texture);
        program.SetInt("preTex", static_cast<int>(kPreUnit));
        program.Set("preTexel", 1.0f / static_cast<float>(preTarget_.width),
                    1.0f / static_cast<float>(preTarget_.height));
    }
}

void EffectMemory::unbindAfterMainPass() {
    if (boundPre_) bindOnUnit(kPreUnit, 0);
    if (boundState_) bindOnUnit(kStateUnit, 0);
    if (boundEcho_) echo_.unbind();
    boundEcho_ = boundState_ = boundPre_ = false;
}

}  // namespace orvo
