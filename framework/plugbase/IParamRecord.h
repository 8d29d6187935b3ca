#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/plugbase/ParamValueForm.h"

// How a parameter's value is stepped and entered.
enum ParamKind : int32_t {
  KindUnset = 0,
  KindToggle = 1,
  KindInteger = 2,
  KindChoice = 3,
  KindContinuous = 4,
};

// Whether a value's text may be one of the parameter's display texts ("Off")
// or is always the number.
enum class ValueTextStyle { DisplayTexts, Number };

// A text shown for one particular whole value.
struct DisplayTextEntry {
  int32_t value;
  char text[32];
};

// One automatable parameter. Holds the plain value in the parameter's own
// units; hosts and controls speak normalized 0..1 values converted here.
// No lock of its own: callers hold the plug-in's processing lock.
struct IParamRecord {
  ParamKind kind = KindUnset;
  double value = 0.0;
  double minValue = 0.0;
  double maxValue = 1.0;
  double step = 1.0;
  double shape = 1.0;
  double defaultValue = 0.0;
  int32_t displayPrecision = 0;
  char name[32] = {};
  char label[32] = {};
  char group[32] = {};
  bool displayNegated = false;
  bool canAutomate = true;
  std::vector<DisplayTextEntry> displayTexts;

  // Set-up, called once from the effect's constructor. Texts longer than 31
  // characters are cut.
  void SetUpNumeric(const char* name, double defaultValue, double minValue, double maxValue,
                    double step, const char* label, const char* group, double shape);
  void SetUpInteger(const char* name, double defaultValue, double minValue, double maxValue,
                    const char* label, const char* group);
  void SetShape(double shape);
  void AddDisplayText(int32_t value, const char* text);

  double PlainFromNormalized(double n) const;
  double NormalizedFromPlain(double v) const;
  double NormalizedValue() const;
  double DefaultNormalized() const;
  void ApplyNormalized(double n);
  // Clamps into minValue..maxValue; NaN leaves the value unchanged.
  void SetPlainClamped(double v);

  // The text a host or the editor shows for `v`, given in `form`.
  std::string FormatValueText(double v, ParamValueForm form,
                              ValueTextStyle style = ValueTextStyle::DisplayTexts) const;
  std::string UnitText() const;
  // The text for a whole value, or null when there is none.
  const char* DisplayTextFor(int32_t w) const;
  // Finds the whole value whose display text equals t; false when none does.
  bool ValueOfDisplayText(const char* t, int32_t* w) const;
  // The one reading of a value text, whoever typed or sent it: one of the
  // display texts, or a decimal number (white space around it and the unit
  // label after it allowed, nothing else), negated where the display
  // negates. False for any other text and for a number that is not finite.
  // `*plain` is the plain value as written, not clamped: a host's entry
  // clamps it into the range, a command-line tool refuses it when outside.
  bool PlainFromText(const char* text, double* plain) const;
};
