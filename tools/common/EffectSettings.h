#pragma once
#include "effect/TORVA.h"

// Plain values for the five parameters, as a host's text entry sets them;
// every tool starts from the effect's defaults.
struct EffectSettings {
  double values[TORVA::kNumParams] = {0.0, 5.0, 5.0, 5.0, 1.0};
};
