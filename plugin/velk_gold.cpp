#include "plugin/velk_gold.h"

#include "shaders/gold_source.h"

using ffglqs::ParamRange;

Velk_Gold::Velk_Gold() {
    AddParam(ParamRange::Create("Relief", 0.5f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("Smooth", 0.6f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("Bands", 5.0f, {1.0f, 20.0f}));
    AddParam(ParamRange::Create("Contrast", 0.6f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("Flow", 0.3f, {0.0f, 3.0f}));
    AddParam(ParamRange::Create("Hue", 0.12f, {0.0f, 1.0f}));  // declared and updated; the look does not read it
    AddParam(ParamRange::Create("Rim_3D", 0.0f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("Luma_Gate", 0.1f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("Volume_3D", 0.0f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("Mix", 1.0f, {0.0f, 1.0f}));
    // At 0 the tube and the volume shading are left out of the program that draws.
    EnableOffSwitches({"Rim_3D", "Volume_3D"});
    // Gold does its own relief and volume (no Studio 3D); "Auto" debris is "Viscous" (row 4);
    // the default mask is the input's alpha on the person.
    setupEffect(orvo::shaders::kGoldSource, 0, 4, 0);
}
