#include "frame/program_catalogue.h"

#include "debris/debris_atlas.h"
#include "debris/debris_bins.h"
#include "debris/debris_fragment_text.h"
#include "debris/debris_render.h"
#include "debris/debris_simulation.h"
#include "debris/debris_view.h"
#include "frame/main_pass.h"
#include "framework/fx_base.h"
#include "gl/pass_program.h"
#include "pipeline/body_physics.h"
#include "pipeline/echo_history.h"
#include "pipeline/field_stabiliser.h"
#include "pipeline/inertia_prefilter.h"
#include "pipeline/input_stabiliser.h"
#include "pipeline/mask_field.h"
#include "pipeline/motion_pass.h"
#include "pipeline/reveal_history.h"

namespace orvo {

std::vector<ProgramText> programCatalogue(const FXBase& effect) {
    std::vector<ProgramText> programs;
    // The effect and its variants: the kit's vertex stage and its prefix in front of each text.
    programs.push_back({"effect", effect.GetVertexShader(), effect.BuildFragmentShader()});
    if (effect.statePass)
        programs.push_back({"effect-state", effect.GetVertexShader(),
                            effect.BuildFragmentShaderFor(effect.GetStatePassText().text)});
    if (effect.prePass)
        programs.push_back({"effect-pre", effect.GetVertexShader(),
                            effect.BuildFragmentShaderFor(effect.GetPrePassText().text)});
    // The debris texts get their piece count and atlas grid defined when they are compiled.
    const struct {
        const char* name;
        const char* fragment;
        bool debris;
    } passes[] = {
        {"mask", maskFragment().c_str(), false},
        {"blur", kBlurFragment, false},
        {"motion", motionFragment().c_str(), false},
        {"echo-copy", kEchoCopyFragment, false},
        {"flow-terms", kFlowTermsFragment, false},
        {"physics", kPhysicsFragment, false},
        {"input-stabiliser", kInputStabiliserFragment, false},
        {"field-stabiliser", kFieldStabiliserFragment, false},
        {"inertia-prefilter", kInertiaPrefilterFragment, false},
        {"reveal-history", kRevealFragment, false},
        {"blit", kBlitFragment, false},
        {"debris-simulation", kDebrisSimulationFragment, true},
        {"debris-atlas", kDebrisAtlasFragment, true},
        {"debris-view", kDebrisViewFragment, true},
        {"debris-bins", kDebrisBinsFragment, true},
    };
    for (const auto& pass : passes)
        programs.push_back({pass.name, kPassVertexShader,
                            pass.debris ? debrisFragmentText(pass.fragment) : std::string(pass.fragment)});
    // The debris picture in its two bands, and the tiles, one program per piece shape: each with
    // a vertex stage of its own.
    for (int band = 0; band < kPictureBands; ++band)
        programs.push_back({band == kFloorBand ? "debris-render-floor-band" : "debris-render-picture",
                            kDebrisRenderPictureVertex, debrisFragmentText(debrisRenderPictureFragment(band))});
    for (int shape = 0; shape < kRenderShapes; ++shape)
        programs.push_back({"debris-render-tile-" + std::to_string(shape), kDebrisRenderTileVertex,
                            debrisFragmentText(debrisRenderTileFragment(shape))});
    return programs;
}

}  // namespace orvo
