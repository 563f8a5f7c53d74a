// FXBase ("OrvoFX"): the base of every effect of the family, and the FFGL adapter of its frame
// pipeline. A concrete effect registers its own parameters, turns on the optional features it
// wants, and calls setupEffect once; setupEffect adds the common parameter block, assembles the
// effect's shader texts and fixes the effect's configuration. From then on FXBase hands the
// pipeline each frame's input, parameter values and clock, and passes GL initialisation and
// de-initialisation on to it.
#pragma once

#include "ffgl/qs_plugin.h"
#include "frame/effect_configuration.h"
#include "frame/frame_hooks.h"
#include "frame/frame_pipeline.h"
#include "pipeline/frame_context.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#if defined(ORVO_TEST_HOOKS)
namespace orvo::testing {
// When set, setupEffect builds an effect from what this returns for its source (a test's variant
// of a shipped effect); an empty function builds from the source again.
void setEffectSourceEdit(std::function<std::string(const std::string&)> edit);
}  // namespace orvo::testing
#endif

namespace orvo::framework {
struct AssembledText;
struct EffectPassFeatures;
}  // namespace orvo::framework

class FXBase : public ffglqs::Effect, protected orvo::FrameHooks {
public:
    FXBase();
    ~FXBase() override;

    // The configuration setupEffect fixed (a default one before it ran).
    const orvo::EffectConfiguration& configuration() const { return *configuration_; }
    // The frame pipeline, for tests, tools and benchmarks; it exists once setupEffect ran.
    orvo::FramePipeline& pipeline() { return *pipeline_; }
    const orvo::FramePipeline& pipeline() const { return *pipeline_; }

protected:
    // The one set-up call of a derived effect, at the end of its constructor.
    void setupEffect(const std::string& source, int make3D, int autoMaterial, int maskPreset);

    // Optional features; call before setupEffect.
    void EnableState(float scale = 1.0f, int iterations = 1);
    void EnableHistory(int frames, float scale = 0.5f, float interval = 0.1f);
    void EnablePre(float scale = 0.5f, double pixelBudget = 1036800.0, int fixedWidth = 0, int fixedHeight = 0);
    void EnableBrand() { brandRequested_ = true; }
    // Parameters of the effect whose value 0 leaves a part of its look out (a tube, a shading).
    // While each of them, and the framework's own such switches (Motion_Mode, Studio_3D), is
    // exactly 0, the main pass draws a second program compiled with them as constants, so the
    // parts they switch off are not in it: a GPU that pays for both sides of a branch (a
    // software renderer) skips them. Names that are no float parameter of the effect are ignored.
    void EnableOffSwitches(std::vector<std::string> names) { offSwitchesRequested_ = std::move(names); }

    // The frame hooks (orvo::FrameHooks) are empty here; a derived effect overrides those it wants.

    ffgl::FFResult Init() override;
    ffgl::FFResult Render(ffgl::ProcessOpenGLStruct* frame) override;
    ffgl::FFResult Clean() override;
    void UpdateClock() override;

private:
    void cacheParams();
    void setUpOffSwitches(orvo::EffectConfiguration& c, const orvo::framework::AssembledText& effectText,
                          const orvo::framework::EffectPassFeatures& features);
    orvo::FrameParams readParams() const;

    // What the Enable calls asked for, until setupEffect fixes the configuration.
    orvo::EffectMemorySettings memoryRequested_;
    bool brandRequested_ = false;
    std::vector<std::string> offSwitchesRequested_;

    orvo::EffectConfigurationRef configuration_;
    std::unique_ptr<orvo::FramePipeline> pipeline_;

    // Parameters the framework reads every frame (nullptr when the effect has none of that name).
    struct ParamRefs {
        ffglqs::Param* motionMode = nullptr;
        ffglqs::Param* motion = nullptr;
        ffglqs::Param* motionSens = nullptr;
        ffglqs::Param* motionDecay = nullptr;
        ffglqs::Param* studio3D = nullptr;
        ffglqs::Param* debris = nullptr;
        ffglqs::Param* collide = nullptr;
        ffglqs::Param* ground = nullptr;
        ffglqs::Param* material = nullptr;
        ffglqs::Param* edgeSmooth = nullptr;
        ffglqs::Param* inertia = nullptr;
        ffglqs::Param* scope = nullptr;
        ffglqs::Param* maskSource = nullptr;
        ffglqs::Param* lumaKey = nullptr;
        ffglqs::Param* renderScale = nullptr;
        ffglqs::Param* delay = nullptr;
        ffglqs::Param* flow = nullptr;  // the drift's rate
    } params_;

    // The demo clock's previous time (the wall clock keeps its own, in the kit's plugin).
    float previousClockTime_ = 0.0f;
};
