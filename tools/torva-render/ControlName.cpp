/*
 * Maps the four command-line control names to effect parameter indices, looks up the effect's own
 * display name for an index, and parses a decimal that must fill the whole string.
 */
#include "tools/torva-render/ControlName.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "effect/TORVA.h"

namespace {

struct ShortName {
  const char* name;
  int index;
};
constexpr ShortName kShortNames[] = {{"mic", TORVA::kMic},
                                     {"size", TORVA::kSize},
                                     {"character", TORVA::kCharacter},
                                     {"output", TORVA::kOutput}};

}  // namespace

int ControlIndexForName(const std::string& name) {
  for (const ShortName& n : kShortNames) {
    if (name == n.name) return n.index;
  }
  return -1;
}

const char* ControlNameList() { return "mic, size, character, output"; }

// The instance is built on the first call and kept until the program ends, so later calls only
// read its parameter table.
std::string ControlDisplayName(int paramIndex) {
  // The names live in the effect's parameter table; one instance, made once.
  static const std::unique_ptr<TORVA> effect(static_cast<TORVA*>(CreatePluginInstance(nullptr)));
  return effect->GetParam(paramIndex)->name;
}

bool ReadDecimal(const std::string& text, double* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // strtod skips leading whitespace, so " 5" passes, but "5 " and "5x" stop short of the end and
  // fail.
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}
