// Every program an effect's module hands to the driver, as the passes it is compiled from: the
// effect (with its pre and state variants when it has them), every framework pass and the debris
// programs (simulation, atlas, view, tile bins, the picture and one tile program per piece
// shape). dump-shader prints them, the reference-compiler check and the GPU cost command read
// them through it, and the descriptor test checks each against its program.
#pragma once

#include "frame/effect_configuration.h"
#include "gl/pass_descriptor.h"

#include <vector>

namespace orvo {

// In the order GL initialisation compiles them, then those compiled on first use. Passes whose
// feature the effect leaves off are listed too: their texts ship in the module all the same.
std::vector<PassDescriptorRef> programCatalogue(const EffectConfiguration& effect);

}  // namespace orvo
