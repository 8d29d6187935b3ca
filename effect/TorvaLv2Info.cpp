#include "effect/TORVA.h"
#include "framework/lv2/Lv2EffectInfo.h"

namespace {
// The control ports' symbols: hosts store sessions and presets under them,
// so they never change.
constexpr const char* kSymbols[TORVA::kNumParams] = {"mic", "size", "character", "output",
                                                     "bypass"};
constexpr Lv2EffectInfo kTorvaLv2Info = {kSymbols, TORVA::kNumParams, TORVA::kBypass};
}  // namespace

const Lv2EffectInfo& ModuleLv2Info() { return kTorvaLv2Info; }
