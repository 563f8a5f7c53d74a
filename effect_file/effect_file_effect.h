// An effect of the family made from an effect file: each declared input becomes host parameters
// and a uniform of its name, the memory features are the ones the header declares, and the file's
// GLSL goes through setupEffect like the Gold source, so it runs through the whole frame pipeline
// with the framework's parameters after its own.
#pragma once

#include "effect_file/effect_definition.h"
#include "framework/fx_base.h"

namespace orvo::effect_file {

class EffectFileEffect : public FXBase {
public:
    // The definition must be ok(); inputs the route cannot feed are skipped.
    explicit EffectFileEffect(const EffectDefinition& definition);
};

}  // namespace orvo::effect_file
