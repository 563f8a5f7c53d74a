#include "frame_passes.h"

#include "debris/debris_bins.h"
#include "debris/debris_decision.h"
#include "debris/debris_rules.h"
#include "debris/debris_render.h"
#include "debris/debris_targets.h"
#include "debris/debris_view.h"
#include "pipeline/field_passes.h"
#include "pipeline/frame_math.h"
#include "pipeline/input_stabiliser.h"
#include "plugin/velk_gold.h"

#include <cstdlib>
#include <cstring>

namespace orvo::gpucost {

namespace {

bool applySetting(FXBase& effect, const std::string& name, const std::string& value, std::string* error) {
    ffglqs::Param* param = effect.FindParam(name);
    if (!param) {
        *error = "no parameter " + name;
        return false;
    }
    if (param->GetElementCount() > 1) {
        for (size_t i = 0; i < param->GetElementCount(); ++i) {
            if (value != param->GetElementName(i)) continue;
            param->SetValue(param->GetElementValue(i));
            return true;
        }
        *error = name + " has no option " + value;
        return false;
    }
    param->SetValue(std::strtof(value.c_str(), nullptr));
    return true;
}

// The values the frame reads, under the names FXBase::readParams reads them by.
FrameParams frameParams(const FXBase& effect) {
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
    static const std::vector<Look> looks = {{"default", {}}, {"debris", {{"Material", "Viscous"}, {"Debris", "0.8"}}}};
    return looks;
}

bool framePasses(const Look& look, int width, int height, std::vector<PassDraw>* passes, std::string* error) {
    Velk_Gold gold;
    for (const auto& [name, value] : look.settings)
        if (!applySetting(gold, name, value, error)) return false;
    const FrameParams params = frameParams(gold);
    passes->clear();

    // FXBase::Render: the render scale, the working size and the switches of the frame.
    const float scale = renderScaleFactor(params.renderScale, width, height);
    const Size working = workingSize(width, height, scale);
    const bool revealActive = gold.motionReveal && params.motionMode > 0.5f && params.motion > 0.001f;
    const bool debris = debrisWanted(params);

    if (stabStageRuns(params, revealActive)) {
        const Size s = stabiliserSize(width, height, scale, working);
        passes->push_back({"input-stabiliser", 1, s.width, s.height, "`stabiliserSize` (pipeline/input_stabiliser.h), the input's size"});
        if (revealActive) passes->push_back({"reveal-history", 1, s.width, s.height, "`stabiliserSize` (pipeline/input_stabiliser.h)"});
    }

    const int fieldRows = fieldHeight(width, height);
    const char* const fieldRule = "`kFieldWidth` × `fieldHeight` (pipeline/frame_math.h)";
    // With the motion pass, its program draws the mask too (two outputs).
    passes->push_back({gold.motionPass ? "motion" : "mask", 1, kFieldWidth, fieldRows, fieldRule});
    passes->push_back({"blur", 2, kFieldWidth, fieldRows, fieldRule});
    passes->push_back({"field-stabiliser", 1, kFieldWidth, fieldRows, fieldRule});
    passes->push_back({"flow-terms", 1, kFieldWidth, fieldRows, fieldRule});
    passes->push_back({"physics", 1, kFieldWidth, fieldRows, fieldRule});
    if (inertiaPrefilterWanted(gold.genericInertia, working) && params.inertia > 0.0f)
        passes->push_back({"inertia-prefilter", 1, kFieldWidth, fieldRows, "the field, when `inertiaPrefilterWanted` (pipeline/frame_math.h)"});

    passes->push_back({"effect", 1, working.width, working.height, "`workingSize` (pipeline/frame_math.h)"});
    if (!debris && scale < 0.999f) passes->push_back({"blit", 1, width, height, "the host viewport"});

    if (debris) {
        passes->push_back({"debris-simulation", kStateTextures, kDebrisPieces, 1, "`kDebrisPieces` × 1, a draw per state texture (debris/debris_targets.h)"});
        passes->push_back({"debris-atlas", 1, kAtlasWidth, kAtlasHeight, "`kAtlasWidth` × `kAtlasHeight` (debris/debris_targets.h)"});
        passes->push_back({"debris-view", 1, kDebrisPieces, kViewRows, "`kDebrisPieces` × `kViewRows` (debris/debris_view.h)"});
        const Size bins = debrisBinsSize(width, height);
        passes->push_back({"debris-bins", 1, bins.width, bins.height, "`debrisBinsSize` (debris/debris_bins.h)"});
        const int floorRows = static_cast<int>(debrisFloorBandTop(height) * static_cast<float>(height) + 0.5f);
        passes->push_back({"debris-render-picture", 1, width, height - floorRows, "the rows above `debrisFloorBandTop` (debris/debris_render.h)"});
        passes->push_back({"debris-render-floor-band", 1, width, floorRows, "the rows below `debrisFloorBandTop`"});
        const int row = materialRow(materialOption(params.material), gold.autoMaterial);
        // Every tile, as if a piece reached each: the pass shades only those a piece reaches.
        passes->push_back({"debris-render-tile-" + std::to_string(renderShape(kMaterialTable[row].mShape)), 1,
                           bins.width * kDebrisTileSize, (bins.height - 1) * kDebrisTileSize,
                           "every tile of `debrisBinsSize`, `kDebrisTileSize` square (an upper bound), in the "
                           "program of the material's `renderShape`"});
    }
    return true;
}

}  // namespace orvo::gpucost
