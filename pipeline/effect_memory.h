// Effect memory for effects that ask for it: the echo history of past input pictures ("hist"),
// the pre-pass ("pre") and the state passes ("state"), with what the main pass binds from them.
#pragma once

#include "gl/shader.h"
#include "pipeline/echo_history.h"
#include "pipeline/frame_context.h"
#include "pipeline/texture_units.h"
#include "gl/render_target.h"
#include "gl/target_sizing.h"
#include "gl/unit_textures.h"

#include <vector>
#include <string>

namespace orvo {

// The effect's features that effect memory serves, fixed once the effect is set up.
struct EffectMemorySettings {
    int echoFrames = 0;             // 0 = no echo history
    float echoScale = 0.5f;
    float echoInterval = 0.1f;      // seconds, unless the effect has a Delay parameter
    bool prePass = false;
    float preScale = 0.5f;
    double prePixelBudget = 1036800.0;
    int preFixedSize[2] = {0, 0};   // width 0: not fixed
    bool statePass = false;
    float stateScale = 1.0f;
    int stateIterations = 1;
};

class EffectMemory {
public:
    EffectMemory() = default;
    ~EffectMemory() = default;
    EffectMemory(const EffectMemory&) = delete;
    EffectMemory& operator=(const EffectMemory&) = delete;

    void configure(const EffectMemorySettings& settings) { settings_ = settings; }
    const EffectMemorySettings& settings() const { return settings_; }

    // GL initialisation: the state and pre variants of the effect program (each only when
    // wanted: null when not), then the echo copy program (only with echo frames).
    bool compileStateAndPrePrograms(const PassDescriptorRef& state, const PassDescriptorRef& pre);
    bool compileEchoProgram();
    // Every program and target; recorded sizes 0, echo write index 0, last capture and last
    // state times -1.
    void release();

    void runHist(FrameContext& ctx);
    void runPre(FrameContext& ctx);
    void runState(FrameContext& ctx);

    // Main pass: the echo, state and pre textures the main draw binds, appended to textures;
    // their uniforms on the effect program (current).
    void lendToMainPass(std::vector<UnitTexture>& textures) const;
    void setMainPassUniforms(ffglex::FFGLShader& effectProgram, double now) const;

    const EchoHistory& echo() const { return echo_; }
    const RenderTarget& preTarget() const { return preTarget_; }
    Size preSize() const { return {preSizing_.width(), preSizing_.height()}; }
    const PingPongPair& statePair() const { return statePair_; }
    Size stateSize() const { return {stateSizing_.width(), stateSizing_.height()}; }
    float stateDt() const { return stateDt_; }
    double lastStateTime() const { return lastStateTime_; }
    GLuint preProgram() const { return preProgram_.GetGLID(); }
    GLuint stateProgram() const { return stateProgram_.GetGLID(); }

private:
    static bool compileVariant(ffglex::FFGLShader& program, const PassDescriptorRef& pass);
    bool stateLent() const;
    bool preAvailable() const { return preSizing_.recorded() && preTarget_.allocated(); }

    EffectMemorySettings settings_;

    EchoHistory echo_;

    ffglex::FFGLShader preProgram_;
    RenderTarget preTarget_;       // GL_RGBA16F, or GL_RGBA32F at a fixed size
    TargetSizing preSizing_;       // recorded size, 0 while not allocated

    ffglex::FFGLShader stateProgram_;
    PingPongPair statePair_;       // GL_RGBA16F
    TargetSizing stateSizing_;     // recorded size, 0 while not allocated
    double lastStateTime_ = -1.0;  // plugin clock at the previous state update; -1 forces a reset
    float stateDt_ = kDefaultTimeStep;
};

}  // namespace orvo
