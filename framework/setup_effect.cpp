// setupEffect: the common parameter block every effect of the family gets after its own
// parameters, the feature switches that depend on the effect, display names, the shader texts,
// and from them the effect's configuration and its frame pipeline.
#include "framework/fx_base.h"

#include "debris/material_table.h"
#include "ffgl/plugin_info.h"
#include "framework/effect_assembly.h"
#include "framework/effect_passes.h"

#include <algorithm>
#include <set>

using ffglqs::ParamOption;
using ffglqs::ParamRange;

#if defined(ORVO_TEST_HOOKS)
namespace {
// Held for the whole process, so an edit set by one test applies to every later setupEffect until
// it is replaced.
std::function<std::string(const std::string&)> g_sourceEdit;
}  // namespace

void orvo::testing::setEffectSourceEdit(std::function<std::string(const std::string&)> edit) {
    g_sourceEdit = std::move(edit);
}
#endif

void FXBase::setupEffect(const std::string& effectSource, int make3D, int autoMaterialRow, int maskPreset) {
#if defined(ORVO_TEST_HOOKS)
    // Every later step reads this edited copy, from the feature scans to the assembled texts.
    const std::string source = g_sourceEdit ? g_sourceEdit(effectSource) : effectSource;
#else
    const std::string& source = effectSource;
#endif
    auto configuration = std::make_shared<orvo::EffectConfiguration>();
    orvo::EffectConfiguration& c = *configuration;
    // Out-of-range rows are pinned: 12 becomes 9 and -1 becomes 0.
    c.autoMaterial = std::clamp(autoMaterialRow, 0, 9);
    c.brandOverlay = brandRequested_;
    c.memory = memoryRequested_;

    // An effect that declares its own Motion_Sens handles motion itself.
    if (!FindParam("Motion_Sens")) {
        // The common motion block is added only here. For an effect with its own Motion_Sens, the
        // framework adds no Motion_Mode, Motion or Motion_Decay, and cacheParams finds them null
        // unless the effect declares them.
        c.fields.motionReveal = true;
        AddParam(ParamOption::Create("Motion_Mode", {"No Motion", "Motion"}, 0));
        AddParam(ParamRange::Create("Motion", 1.0f, {0.0f, 1.0f}));
        AddParam(ParamRange::Create("Motion_Sens", 0.6f, {0.0f, 1.0f}));
        AddParam(ParamRange::Create("Motion_Decay", 0.92f, {0.0f, 0.99f}));
        c.fields.motionPass = true;
    }

    // An effect that reads the body physics itself moves with the body on its own.
    c.fields.genericInertia =
        source.find("bodyVel") == std::string::npos && source.find("inertia") == std::string::npos;
    // The drift is written once a frame only for an effect that reads it.
    c.flowDrift = source.find("flowDrift(") != std::string::npos;

    // Studio_3D exists only when make3D is nonzero; otherwise params_.studio3D stays null, and the
    // off-switch search finds no parameter of that name.
    if (make3D != 0) AddParam(ParamRange::Create("Studio_3D", 0.0f, {0.0f, 1.0f}));

    AddParam(ParamRange::Create("Debris", 0.35f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("Collide", 1.0f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("Ground", 1.0f, {0.0f, 1.0f}));
    // Option 0 is None and option 1 is Auto, so the material table's names start at option 2.
    std::vector<std::string> materials{"None", "Auto"};
    materials.insert(materials.end(), std::begin(orvo::kMaterialNames), std::end(orvo::kMaterialNames));
    AddParam(ParamOption::Create("Material", std::move(materials), 0));
    AddParam(ParamRange::Create("Edge_Smooth", 0.8f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("Inertia", 1.0f, {0.0f, 2.0f}));
    // maskPreset 2 defaults Scope to Full Frame and any other value to Person; maskPreset 1
    // defaults Mask_Source to Luma Key and any other value to Alpha.
    AddParam(ParamOption::Create("Scope", {"Full Frame", "Person"}, maskPreset == 2 ? 0 : 1));
    AddParam(ParamOption::Create("Mask_Source", {"Alpha (OrvoAlpha)", "Luma Key"}, maskPreset == 1 ? 1 : 0));
    AddParam(ParamRange::Create("Luma_Key", 0.12f, {0.0f, 1.0f}));
    AddParam(ParamOption::Create("Render_Scale", {"Auto", "Full", "75%", "50%"}, 0));

    // Names keep their underscores (they are shader identifiers); hosts show spaces.
    for (ffgl::FFUInt32 i = 0; i < GetNumParams(); ++i) {
        // Covers every parameter, the effect's and the common block's, so all must be added before
        // this loop; Edge_Smooth, for example, shows as Edge Smooth.
        std::string display = GetParam(i)->GetName();
        std::replace(display.begin(), display.end(), '_', ' ');
        SetParamDisplayName(i, display, false);
    }

    using namespace orvo::framework;
    EffectSwitches switches;
    switches.genericInertia = c.fields.genericInertia;
    switches.make3D = make3D != 0;
    switches.motionReveal = c.fields.motionReveal;
    switches.brand = c.brandOverlay;
    // The brace order must follow EffectPassFeatures' member order; members after flowDrift keep
    // their defaults.
    const EffectPassFeatures features{c.fields.motionPass, c.fields.motionReveal, c.fields.genericInertia,
                                      c.memory.prePass,    c.memory.statePass,   c.memory.echoFrames,
                                      c.brandOverlay,      c.flowDrift};
    const AssembledText effectText = assembleEffectText(source, switches);
    // The main text is kept in effectText because the off-switch pass is built from the same text.
    c.effectPass = effectPass(KitPass("effect", {}), effectText, features, EffectVariant::Main);
    setUpOffSwitches(c, effectText, features);
    if (c.memory.prePass)
        c.prePass = effectPass(KitPass("effect-pre", {}), assemblePrePassText(source), features, EffectVariant::Pre);
    if (c.memory.statePass)
        c.statePass =
            effectPass(KitPass("effect-state", {}), assembleStatePassText(source), features, EffectVariant::State);
    // Every pass this effect has is in c by now, so the configuration published next is complete.
    SetEffectPass(c.effectPass);
    configuration_ = configuration;

    const CFFGLPluginInfo* info = GetRegisteredPluginInfo();
    // The pipeline shares configuration_, which is fixed from here on; with no registered plugin
    // info it gets an empty name.
    pipeline_ = std::make_unique<orvo::FramePipeline>(configuration_, info ? info->GetName() : std::string());
    // Must come after every AddParam, including the effect's own, or parameters added later would
    // be cached as null.
    cacheParams();
}

// The effect's off switches and the framework's (each only if it is a float parameter here),
// and the effect program with all of them constants 0.
void FXBase::setUpOffSwitches(orvo::EffectConfiguration& c, const orvo::framework::AssembledText& effectText,
                              const orvo::framework::EffectPassFeatures& features) {
    using namespace orvo::framework;
    // Without names from the effect there is no off-switch pass, even when Motion_Mode and
    // Studio_3D exist.
    if (offSwitchesRequested_.empty()) return;
    std::vector<std::string> names = offSwitchesRequested_;
    names.insert(names.end(), {"Motion_Mode", "Studio_3D"});
    std::set<std::string> constants;
    const auto& params = GetParams();
    for (size_t i = 0; i < params.size(); ++i) {
        const ffglqs::Param& p = *params[i];
        if (p.GetUniformKind() != ffglqs::UniformKind::Float) continue;
        if (std::find(names.begin(), names.end(), p.GetUniformName()) == names.end()) continue;
        // A name that is both requested and framework-owned, or listed twice, is recorded once.
        if (!constants.insert(p.GetUniformName()).second) continue;
        c.offSwitchParams.push_back(i);
    }
    // If no name matched a float parameter, the set is empty and no second program is built.
    if (constants.empty()) return;
    // Uses the same text, features and variant as the main pass; only the constants differ.
    c.offSwitchPass = effectPass(KitPass("effect-off", {}, constants), effectText, features, EffectVariant::Main);
}

void FXBase::cacheParams() {
    // Any of these may be absent (Studio_3D when make3D was 0, or Delay and Flow in an effect that
    // declares neither), and an absent one stays nullptr.
    params_.motionMode = FindParam("Motion_Mode");
    params_.motion = FindParam("Motion");
    params_.motionSens = FindParam("Motion_Sens");
    params_.motionDecay = FindParam("Motion_Decay");
    params_.studio3D = FindParam("Studio_3D");
    params_.debris = FindParam("Debris");
    params_.collide = FindParam("Collide");
    params_.ground = FindParam("Ground");
    params_.material = FindParam("Material");
    params_.edgeSmooth = FindParam("Edge_Smooth");
    params_.inertia = FindParam("Inertia");
    params_.scope = FindParam("Scope");
    params_.maskSource = FindParam("Mask_Source");
    params_.lumaKey = FindParam("Luma_Key");
    params_.renderScale = FindParam("Render_Scale");
    params_.delay = FindParam("Delay");
    params_.flow = FindParam("Flow");
}

orvo::FrameParams FXBase::readParams() const {
    orvo::FrameParams p;
    // A missing parameter leaves its field at FrameParams' default.
    auto read = [](const ffglqs::Param* param, float& out) {
        if (param) out = param->GetValue();
    };
    read(params_.motionMode, p.motionMode);
    read(params_.motion, p.motion);
    read(params_.motionSens, p.motionSens);
    read(params_.motionDecay, p.motionDecay);
    read(params_.studio3D, p.studio3D);
    read(params_.debris, p.debris);
    read(params_.collide, p.collide);
    read(params_.ground, p.ground);
    read(params_.material, p.material);
    read(params_.edgeSmooth, p.edgeSmooth);
    read(params_.inertia, p.inertia);
    read(params_.scope, p.scope);
    read(params_.maskSource, p.maskSource);
    read(params_.lumaKey, p.lumaKey);
    read(params_.renderScale, p.renderScale);
    read(params_.delay, p.delay);
    // The drift's rate is the value the effect's own Flow uniform has.
    if (params_.flow) {
        // Flow is read through its uniform value rather than GetValue; only the first of the four
        // components becomes the rate.
        float value[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        params_.flow->GetUniformValue(value);
        p.flowRate = value[0];
    }
    return p;
}
