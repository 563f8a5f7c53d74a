/*
 * Checks the parameters and feature switches the effect framework sets up. It covers an existing
 * plugin's full list, the ranges and defaults of the shared block, and how a derived effect's
 * parameters, shader source and setup arguments turn motion, inertia, studio 3D, the automatic
 * material and the mask preset on or off. Settings are read back from both the configuration and
 * the #define lines of the built fragment shader, so the two must agree.
 */
#include "framework/fx_base.h"
#include "plugin/velk_gold.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A small effect of the family, set up the way a derived effect does it.
class TestEffect : public FXBase {
public:
    // Own parameters are added first and setupEffect runs last, because setup reacts to what is
    // already registered. For example, an own Motion_Sens turns the motion passes and parameters
    // off.
    TestEffect(const std::string& source, bool ownMotionSens, int make3D, int autoMaterialRow, int maskPreset) {
        AddParam(ffglqs::ParamRange::Create("Amount", 0.5f, {0.0f, 1.0f}));
        if (ownMotionSens) AddParam(ffglqs::ParamRange::Create("Motion_Sens", 0.3f, {0.0f, 1.0f}));
        setupEffect(source, make3D, autoMaterialRow, maskPreset);
    }
};

// A minimal body that mentions neither bodyVel nor inertia, so no switch is turned off by the
// source.
const char* const kPlainSource = "void main() { fragColor = vec4(i_uv, 0.0, 1.0); }\n";

// Returns parameter names in registration order, for comparison with an expected list.
std::vector<std::string> names(const CFFGLPluginManager& plugin) {
    std::vector<std::string> out;
    for (const auto& p : plugin.GetParams()) out.push_back(p->GetName());
    return out;
}

}  // namespace

// Underscores in a name become spaces in the display name. Studio_3D is absent because this plugin
// does not ask for studio 3D, and no memory pass, echo frame or brand overlay is set.
TEST(FrameworkParams, GoldHasTwentyFourParametersInOrderWithDisplayNames) {
    Velk_Gold gold;
    const std::vector<std::string> expected = {
        "Relief",      "Smooth",       "Bands",  "Contrast", "Flow",       "Hue",    "Rim_3D",  "Luma_Gate",
        "Volume_3D",   "Mix",          "Motion_Mode", "Motion", "Motion_Sens", "Motion_Decay", "Debris", "Collide",
        "Ground",      "Material",     "Edge_Smooth", "Inertia", "Scope", "Mask_Source", "Luma_Key", "Render_Scale"};
    EXPECT_EQ(names(gold), expected);
    EXPECT_EQ(gold.FindParam("Motion_Sens")->GetDisplayName(), "Motion Sens");
    EXPECT_EQ(gold.FindParam("Render_Scale")->GetDisplayName(), "Render Scale");
    EXPECT_EQ(gold.FindParam("Relief")->GetDisplayName(), "Relief");
    EXPECT_TRUE(gold.configuration().fields.motionPass);
    EXPECT_TRUE(gold.configuration().fields.motionReveal);
    EXPECT_TRUE(gold.configuration().fields.genericInertia);
    EXPECT_EQ(gold.configuration().autoMaterial, 4);
    const orvo::EffectMemorySettings& memory = gold.configuration().memory;
    EXPECT_FALSE(memory.statePass || memory.prePass || gold.configuration().brandOverlay);
    EXPECT_EQ(memory.echoFrames, 0);
    EXPECT_EQ(gold.FindParam("Studio_3D"), nullptr);
    EXPECT_FLOAT_EQ(gold.FindParam("Scope")->GetValue(), 1.0f);        // "Person"
    EXPECT_FLOAT_EQ(gold.FindParam("Mask_Source")->GetValue(), 0.0f);  // "Alpha (OrvoAlpha)"
    EXPECT_FLOAT_EQ(gold.FindParam("Material")->GetValue(), 0.0f);     // "None": no debris by default
    EXPECT_FLOAT_EQ(gold.FindParam("Motion_Mode")->GetValue(), 0.0f);  // "No Motion"
}

// Every shared-block parameter listed is a standard slider. Motion_Decay stops at 0.99, and
// Inertia reaches 2.
TEST(FrameworkParams, RangesAndDefaultsOfTheCommonBlock) {
    Velk_Gold gold;
    struct Case {
        const char* name;
        float value, min, max;
    } cases[] = {
        {"Motion", 1.0f, 0, 1},     {"Motion_Sens", 0.6f, 0, 1}, {"Motion_Decay", 0.92f, 0, 0.99f},
        {"Debris", 0.35f, 0, 1},    {"Collide", 1.0f, 0, 1},     {"Ground", 1.0f, 0, 1},
        {"Edge_Smooth", 0.8f, 0, 1}, {"Inertia", 1.0f, 0, 2},    {"Luma_Key", 0.12f, 0, 1},
        {"Bands", 5.0f, 1, 20},     {"Flow", 0.3f, 0, 3},
    };
    for (const Case& c : cases) {
        const ffglqs::Param* p = gold.FindParam(c.name);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->GetType(), ffgl::FF_TYPE_STANDARD) << c.name;
        EXPECT_FLOAT_EQ(p->GetDefault(), c.value) << c.name;
        EXPECT_FLOAT_EQ(p->GetRange().min, c.min) << c.name;
        EXPECT_FLOAT_EQ(p->GetRange().max, c.max) << c.name;
    }
    // Material is an option list of 12 entries; entry 6 is Viscous with the value 6.
    const ffglqs::Param* material = gold.FindParam("Material");
    ASSERT_EQ(material->GetElementCount(), 12u);
    EXPECT_STREQ(material->GetElementName(6), "Viscous");
    EXPECT_FLOAT_EQ(material->GetElementValue(6), 6.0f);
}

// A source containing bodyVel, or the lowercase word inertia even inside a comment, turns generic
// inertia off; the capitalised Inertia does not. make3D 2 adds Studio_3D. An auto material of 12
// is stored as 9, and −3 as 0. Mask preset 1 sets the Mask_Source default to 1, and preset 2 sets
// the Scope default to 0.
TEST(FrameworkParams, FeatureSwitchesFollowTheEffect) {
    struct Case {
        const char* what;
        std::string source;
        bool ownMotionSens;
        int make3D, autoMaterial, maskPreset;
        bool motion, inertia, studio;
        int storedAutoMaterial;
        float scope, maskSource;
    } cases[] = {
        {"plain", kPlainSource, false, 0, 4, 0, true, true, false, 4, 1, 0},
        {"own Motion_Sens", kPlainSource, true, 0, 0, 0, false, true, false, 0, 1, 0},
        {"reads bodyVel", std::string("// bodyVel\n") + kPlainSource, false, 0, 0, 0, true, false, false, 0, 1, 0},
        {"inertia in a comment", std::string("// no inertia here\n") + kPlainSource, false, 0, 0, 0, true, false, false, 0, 1, 0},
        {"Inertia capitalised", std::string("// Inertia\n") + kPlainSource, false, 0, 0, 0, true, true, false, 0, 1, 0},
        {"studio 3D", kPlainSource, false, 2, 12, 1, true, true, true, 9, 1, 1},
        {"auto material below range", kPlainSource, false, 0, -3, 2, true, true, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TestEffect effect(c.source, c.ownMotionSens, c.make3D, c.autoMaterial, c.maskPreset);
        EXPECT_EQ(effect.configuration().fields.motionPass, c.motion) << c.what;
        EXPECT_EQ(effect.configuration().fields.motionReveal, c.motion) << c.what;
        EXPECT_EQ(effect.FindParam("Motion_Mode") != nullptr, c.motion) << c.what;
        EXPECT_EQ(effect.FindParam("Motion_Decay") != nullptr, c.motion) << c.what;
        EXPECT_EQ(effect.configuration().fields.genericInertia, c.inertia) << c.what;
        EXPECT_EQ(effect.FindParam("Studio_3D") != nullptr, c.studio) << c.what;
        EXPECT_EQ(effect.configuration().autoMaterial, c.storedAutoMaterial) << c.what;
        EXPECT_FLOAT_EQ(effect.FindParam("Scope")->GetDefault(), c.scope) << c.what;
        EXPECT_FLOAT_EQ(effect.FindParam("Mask_Source")->GetDefault(), c.maskSource) << c.what;
        EXPECT_EQ(effect.FindParam("Amount")->GetDisplayName(), "Amount") << c.what;
        // The shader text carries each switch as a #define of 0 or 1, which ties the generated
        // code to the configuration.
        const std::string& text = effect.BuildFragmentShader();
        EXPECT_NE(text.find(std::string("#define FX_GENERIC_INERTIA ") + (c.inertia ? "1" : "0")), std::string::npos);
        EXPECT_NE(text.find(std::string("#define FX_MAKE_3D ") + (c.studio ? "1" : "0")), std::string::npos);
        EXPECT_NE(text.find(std::string("#define FX_MOTION_REVEAL ") + (c.motion ? "1" : "0")), std::string::npos);
    }
}
