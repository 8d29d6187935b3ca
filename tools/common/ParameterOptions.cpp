#include "tools/common/ParameterOptions.h"

#include <cmath>
#include <string>

namespace {
// CLI11's range check lets NaN through; plain values must be real numbers.
const CLI::Validator kPlainValue(
    [](std::string& text) -> std::string {
      double v = 0.0;
      if (!CLI::detail::lexical_cast(text, v) || !std::isfinite(v) || v < 0.0 || v > 10.0) {
        return "must be a number from 0 to 10, not " + text;
      }
      return std::string();
    },
    "0..10");
}  // namespace

void AddParameterOptions(CLI::App& app, EffectSettings* settings) {
  double* values = settings->values;
  app.add_option("--mic", values[TORVA::kMic], "Mic Placement, 0 to 10")->check(kPlainValue);
  app.add_option("--size", values[TORVA::kSize], "Cabinet Size, 0 to 10")->check(kPlainValue);
  app.add_option("--character", values[TORVA::kCharacter], "Character, 0 to 10")->check(kPlainValue);
  app.add_option("--output", values[TORVA::kOutput], "Output (5 is unity gain), 0 to 10")
      ->check(kPlainValue);
  app.add_option("--bypass", values[TORVA::kBypass], "1 runs the cabinet, 0 copies the input")
      ->check(CLI::IsMember({"0", "1"}));
}
