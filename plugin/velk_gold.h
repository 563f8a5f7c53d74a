// Velk_Gold: the "Orvo Gold" look. It only declares its own parameters and hands the Gold
// shader source to the framework; everything else is FXBase's.
#pragma once

#include "framework/fx_base.h"

class Velk_Gold : public FXBase {
public:
    Velk_Gold();
};
