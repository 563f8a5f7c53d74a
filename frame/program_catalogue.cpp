/*
 * Lists every pass descriptor an effect's module compiles: the effect program first, then its
 * off-switch, state and pre variants when set, then the fixed framework passes, the flow drift and
 * the debris passes.
 */
#include "frame/program_catalogue.h"

#include "debris/debris.h"
#include "frame/main_pass.h"
#include "pipeline/body_physics.h"
#include "pipeline/echo_history.h"
#include "pipeline/field_stabiliser.h"
#include "pipeline/flow_drift.h"
#include "pipeline/inertia_prefilter.h"
#include "pipeline/input_stabiliser.h"
#include "pipeline/mask_field.h"
#include "pipeline/motion_pass.h"
#include "pipeline/reveal_history.h"

namespace orvo {

std::vector<PassDescriptorRef> programCatalogue(const EffectConfiguration& effect) {
    std::vector<PassDescriptorRef> passes = {effect.effectPass};
    // Null variants are skipped, while the framework passes are listed whatever features the
    // effect turns on.
    if (effect.offSwitchPass) passes.push_back(effect.offSwitchPass);
    if (effect.statePass) passes.push_back(effect.statePass);
    if (effect.prePass) passes.push_back(effect.prePass);
    for (const PassDescriptorRef& pass :
         {maskDescriptor(), blurDescriptor(), motionDescriptor(), echoCopyDescriptor(), flowTermsDescriptor(),
          physicsDescriptor(), inputStabiliserDescriptor(), fieldStabiliserDescriptor(), inertiaPrefilterDescriptor(),
          revealDescriptor(), blitDescriptor()})
        passes.push_back(pass);
    passes.push_back(flowDriftDescriptor());
    for (const PassDescriptorRef& pass : debrisPasses()) passes.push_back(pass);
    return passes;
}

}  // namespace orvo
