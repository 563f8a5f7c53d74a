#include "effect_file/effect_file_effect.h"

#include "framework/declared_parameters.h"

namespace orvo::effect_file {

EffectFileEffect::EffectFileEffect(const EffectDefinition& definition) {
    const framework::DeclaredParameters declared = framework::declaredParameters(definition.header.inputs);
    for (const auto& param : declared.params) AddParam(param);
    // The memory features come from the header only: declared, never guessed from the text.
    const effect_header::EffectHeader& header = definition.header;
    if (header.echoFrames > 0) EnableHistory(header.echoFrames, 0.5f, static_cast<float>(header.echoInterval));
    if (header.state) EnableState();
    if (header.prePass) EnablePre();
    setupEffect(definition.source(), 0, 4, 0);
    // setupEffect names every parameter after its identifier; the declared ones show their labels.
    for (size_t i = 0; i < declared.displayNames.size(); ++i)
        SetParamDisplayName(static_cast<ffgl::FFUInt32>(i), declared.displayNames[i], false);
}

}  // namespace orvo::effect_file
