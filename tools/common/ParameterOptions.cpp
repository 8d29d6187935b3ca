/*
 * Binds the five parameter options straight into the settings' values, so an omitted option keeps
 * its default; four are checked through the parameter's own text parsing and range, and --bypass
 * only as 0 or 1.
 */
#include "tools/common/ParameterOptions.h"

#include <string>

#include "framework/plugbase/IParamRecord.h"

namespace {
// A plain value as the parameter reads a typed text, inside its range.
CLI::Validator PlainValueOf(int index) {
  IParamRecord param;
  TORVA::SetUpParam(index, param);
  // The record is captured by value, so the validator stays valid after this function returns.
  return CLI::Validator(
      [param](std::string& text) -> std::string {
        double v = 0.0;
        if (!param.PlainFromText(text.c_str(), &v) || v < param.minValue || v > param.maxValue) {
          return "must be a number from 0 to 10, not " + text;
        }
        // An empty string tells CLI11 the check passed.
        return std::string();
      },
      "0..10");
}
}  // namespace

void AddParameterOptions(CLI::App& app, EffectSettings* settings) {
  double* values = settings->values;
  app.add_option("--mic", values[TORVA::kMic], "Mic Placement, 0 to 10")
      ->check(PlainValueOf(TORVA::kMic));
  app.add_option("--size", values[TORVA::kSize], "Cabinet Size, 0 to 10")
      ->check(PlainValueOf(TORVA::kSize));
  app.add_option("--character", values[TORVA::kCharacter], "Character, 0 to 10")
      ->check(PlainValueOf(TORVA::kCharacter));
  app.add_option("--output", values[TORVA::kOutput], "Output (5 is unity gain), 0 to 10")
      ->check(PlainValueOf(TORVA::kOutput));
  app.add_option("--bypass", values[TORVA::kBypass], "1 runs the cabinet, 0 copies the input")
      ->check(CLI::IsMember({"0", "1"}));
}
