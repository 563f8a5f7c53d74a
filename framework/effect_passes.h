// The effect program and its pre and state variants as passes: the kit's pass of the effect's
// kind, with the assembled text as its chunks and what the framework binds on it, by feature.
#pragma once

#include "framework/effect_assembly.h"
#include "gl/pass_descriptor.h"

namespace orvo::framework {

// The features that decide what the framework binds on an effect program.
struct EffectPassFeatures {
    bool motionPass = false;      // motionField
    bool motionReveal = false;    // revealField (main pass)
    bool genericInertia = false;  // inertiaField and fxInertiaPre (main pass)
    bool prePass = false;         // preTex, preTexel
    bool statePass = false;       // stateTex, stateTexel, stateDt
    int echoFrames = 0;           // echoTex0..3, echoAge, echoCount (main pass)
    bool brandOverlay = false;    // the brand uniforms a derived effect sets
    bool flowDrift = false;       // driftField (every variant)
    bool reliefHeight = false;      // reliefField (every variant)
};

enum class EffectVariant { Main, Pre, State };

// `kitPass` is the kit's pass (ffglqs::Plugin::KitPass) with no chunks of its own; the assembled
// text's sections follow its header.
PassDescriptorRef effectPass(PassDescriptor kitPass, const AssembledText& text, const EffectPassFeatures& features,
                             EffectVariant variant);

}  // namespace orvo::framework
