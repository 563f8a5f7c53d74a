/*
 * Works out the passes one frame draws for a look. It builds the effect, applies the look's
 * settings by name and reads the frame parameters back. It then appends passes in the frame's
 * order: the optional stabiliser and reveal, the field passes, the main effect pass at working
 * size, an optional blit and, when debris is wanted, the debris passes. Each pass carries its
 * descriptor's name and destination rule.
 */
#include "frame_passes.h"

#include "debris/debris_atlas.h"
#include "debris/debris_bins.h"
#include "debris/debris_decision.h"
#include "debris/debris_rules.h"
#include "debris/debris_render.h"
#include "debris/debris_targets.h"
#include "debris/debris_simulation.h"
#include "debris/debris_view.h"
#include "frame/main_pass.h"
#include "pipeline/body_physics.h"
#include "pipeline/field_passes.h"
#include "pipeline/flow_drift.h"
#include "pipeline/frame_math.h"
#include "pipeline/input_stabiliser.h"
#include "plugin/velk_gold.h"

#include <cstdlib>
#include <cstring>

namespace orvo::gpucost {

namespace {

// A parameter with more than one element is an option list, matched by label. Any other parameter
// takes the text as a number.
bool applySetting(FXBase& effect, const std::string& name, const std::string& value, std::string* error) {
    ffglqs::Param* param = effect.FindParam(name);
    if (!param) {
        *error = "no parameter " + name;
        return false;
    }
    if (param->GetElementCount() > 1) {
        for (size_t i = 0; i < param->GetElementCount(); ++i) {
            // The first element whose label equals the text wins, and the parameter takes that
            // element's value; for example, Material "Viscous" selects the element labelled
            // Viscous.
            if (value != param->GetElementName(i)) continue;
            param->SetValue(param->GetElementValue(i));
            return true;
        }
        *error = name + " has no option " + value;
        return false;
    }
    // With no end pointer checked, text that is not a number converts to 0 without an error.
    param->SetValue(std::strtof(value.c_str(), nullptr));
    return true;
}

// The values the frame reads, under the names FXBase reads them by.
FrameParams frameParams(const FXBase& effect) {
    // A name the effect does not have leaves that field at its FrameParams default.
    FrameParams p;
    const auto read = [&](const char* name, float& out) {
        if (const ffglqs::Param* param = effect.FindParam(name)) out = param->GetValue();
    };
    read("Motion_Mode", p.motionMode);
    read("Motion", p.motion);
    read("Debris", p.debris);
    read("Material", p.material);
    read("Edge_Smooth", p.edgeSmooth);
    read("Inertia", p.inertia);
    read("Scope", p.scope);
    read("Render_Scale", p.renderScale);
    return p;
}

}  // namespace

const std::vector<Look>& benchmarkLooks() {
    // "default" changes nothing; "debris" sets the Material option by label and Debris as a
    // number.
    static const std::vector<Look> looks = {{"default", {}}, {"debris", {{"Material", "Viscous"}, {"Debris", "0.8"}}}};
    return looks;
}

bool framePasses(const Look& look, int width, int height, std::vector<PassDraw>* passes, std::string* error) {
    Velk_Gold gold;
    for (const auto& [name, value] : look.settings)
        if (!applySetting(gold, name, value, error)) return false;
    const FrameParams params = frameParams(gold);
    // Cleared only after every setting applied, so a look that fails leaves the caller's vector as
    // it was.
    passes->clear();

    // FramePipeline::run: the render scale, the working size and the switches of the frame.
    const float scale = renderScaleFactor(params.renderScale, width, height);
    const Size working = workingSize(width, height, scale);
    // Reveal needs the configuration's motionReveal, a motion mode above 0.5 and motion above
    // 0.001; all three must hold.
    const bool revealActive = gold.configuration().fields.motionReveal && params.motionMode > 0.5f && params.motion > 0.001f;
    const bool debris = debrisWanted(params);

    // Each draw under its pass's name, with the pass's own account of its destination's size.
    auto add = [&](const PassDescriptorRef& pass, int draws, int w, int h) {
        // Records draws per frame and fragments per draw (w by h), with the descriptor's
        // destination as the rule.
        passes->push_back({pass->name, draws, w, h, pass->destination});
    };
    // The stabiliser and the reveal share one size from stabiliserSize, and the reveal is added
    // only when the stabiliser stage runs.
    if (stabStageRuns(params, revealActive)) {
        const Size s = stabiliserSize(width, height, scale, working);
        add(inputStabiliserDescriptor(), 1, s.width, s.height);
        if (revealActive) add(revealDescriptor(), 1, s.width, s.height);
    }

    // Every field pass shades kFieldWidth by this many rows; blur counts two draws a frame.
    const int fieldRows = fieldHeight(width, height);
    // With the motion pass, its program draws the mask too (two outputs).
    add(gold.configuration().fields.motionPass ? motionDescriptor() : maskDescriptor(), 1, kFieldWidth, fieldRows);
    add(blurDescriptor(), 2, kFieldWidth, fieldRows);
    add(fieldStabiliserDescriptor(), 1, kFieldWidth, fieldRows);
    add(flowTermsDescriptor(), 1, kFieldWidth, fieldRows);
    add(physicsDescriptor(), 1, kFieldWidth, fieldRows);
    // The prefilter needs both the configuration's rule at this working size and an Inertia above
    // zero.
    if (inertiaPrefilterWanted(gold.configuration().fields.genericInertia, working) && params.inertia > 0.0f)
        add(inertiaPrefilterDescriptor(), 1, kFieldWidth, fieldRows);
    if (gold.configuration().flowDrift) add(flowDriftDescriptor(), 1, kFieldWidth, fieldRows);

    // The effect program, or with the off switches at 0 the program without their parts.
    const bool offSwitches = offSwitchesAtZero(gold.configuration(), gold.GetParams());
    add(offSwitches ? gold.configuration().offSwitchPass : gold.configuration().effectPass, 1, working.width,
        working.height);
    // Marked here while back() is still the effect pass, before any blit or debris pass follows
    // it.
    passes->back().main = true;
    // The blit is drawn only without debris and when the scale is under 0.999, at the full output
    // size.
    if (!debris && scale < 0.999f) add(blitDescriptor(), 1, width, height);

    if (debris) {
        // kStateTextures draws of one row, with one fragment per piece.
        add(debrisSimulationDescriptor(), kStateTextures, kDebrisPieces, 1);
        add(debrisAtlasDescriptor(), 1, kAtlasWidth, kAtlasHeight);
        add(debrisViewDescriptor(), 1, kDebrisPieces, kViewRows);
        const Size bins = debrisBinsSize(width, height);
        add(debrisBinsDescriptor(), 1, bins.width, bins.height);
        // Rounded to the nearest row: with a band top of 0.2 at height 1080, 216 + 0.5 gives 216
        // floor rows. The two picture passes then split the height as 864 and 216.
        const int floorRows = static_cast<int>(debrisFloorBandTop(height) * static_cast<float>(height) + 0.5f);
        add(debrisRenderPictureDescriptor(0), 1, width, height - floorRows);
        add(debrisRenderPictureDescriptor(kFloorBand), 1, width, floorRows);
        // The material row comes from the Material option and the configuration's
        // automatic-material setting, and picks the tile program's shape.
        const int row = materialRow(materialOption(params.material), gold.configuration().autoMaterial);
        // Every tile, as if a piece reached each (an upper bound): the pass shades only those a
        // piece reaches, in the program of the material's shape.
        add(debrisRenderTileDescriptor(kMaterialTable[row].mShape), 1, bins.width * kDebrisTileSize,
            (bins.height - 1) * kDebrisTileSize);
    }
    return true;
}

}  // namespace orvo::gpucost
