// What an effect of the family is, once it is set up: its features, its effect-memory settings
// and its programs as passes. setupEffect makes one; nothing changes it afterwards, and the frame
// pipeline reads it for every decision that does not depend on the frame.
#pragma once

#include "gl/pass_descriptor.h"
#include "pipeline/effect_memory.h"
#include "pipeline/field_passes.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace orvo {

struct EffectConfiguration {
    FieldFeatures fields;           // motion pass, motion reveal, generic inertia
    bool brandOverlay = false;      // the effect draws the brand and sets its uniforms
    bool flowDrift = false;         // the source reads flowDrift: the drift pass runs
    int autoMaterial = 0;           // debris material row of Material "Auto", 0..9
    EffectMemorySettings memory;    // echo history, pre-pass and state passes
    PassDescriptorRef effectPass;   // the effect program
    PassDescriptorRef prePass;      // its pre and state variants; null when off
    PassDescriptorRef statePass;
    // The effect program with its off switches as constants 0 (FXBase::EnableOffSwitches), and
    // those switches as positions in the kit's parameter list; null and empty when not asked for.
    PassDescriptorRef offSwitchPass;
    std::vector<size_t> offSwitchParams;
};

using EffectConfigurationRef = std::shared_ptr<const EffectConfiguration>;

}  // namespace orvo
