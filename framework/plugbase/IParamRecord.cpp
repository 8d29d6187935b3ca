/*
 * Sets up a parameter's range, step, display precision and curve shape, and converts between plain
 * values and normalized positions with plain = n^shape * (max - min) + min and its inverse. Values
 * are turned into text through the display-text table or as decimals, and text is parsed back the
 * same two ways.
 */
#include "framework/plugbase/IParamRecord.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "framework/plugbase/FixedText.h"

namespace {
// Truncation toward zero into int range; values beyond it saturate instead of
// being undefined.
int32_t TruncateToInt(double v) {
  // NaN is the one value unequal to itself and maps to 0. For example, 3e9 gives 2147483647 and
  // -2.7 gives -2.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}
}  // namespace

void IParamRecord::SetUpNumeric(const char* newName, double newDefault, double newMin,
                                double newMax, double newStep, const char* newLabel,
                                const char* newGroup, double newShape) {
  // Kind is only set when still unset, so SetUpInteger's KindInteger or any earlier choice
  // survives.
  if (kind == KindUnset) kind = KindContinuous;
  CopyFixedText(name, newName);
  CopyFixedText(label, newLabel);
  CopyFixedText(group, newGroup);
  minValue = newMin;
  step = newStep;
  value = newDefault;
  defaultValue = newDefault;
  displayPrecision = 0;
  // A range narrower than one step is widened. For example, min 0, step 1, max 0 gives max 1.
  maxValue = (newMin + newStep > newMax) ? newMin + newStep : newMax;
  double x = newStep;
  // Counts the decimal places of the step, up to 6. For example, step 0.25 becomes 2.5 and then
  // 25, giving precision 2.
  while (x != std::floor(x) && displayPrecision < 6) {
    ++displayPrecision;
    x *= 10.0;
  }
  // A shape of 0 keeps the current shape, because the inverse curve raises to 1 / shape.
  if (newShape != 0.0) shape = newShape;
}

void IParamRecord::SetUpInteger(const char* newName, double newDefault, double newMin,
                                double newMax, const char* newLabel, const char* newGroup) {
  if (kind == KindUnset) kind = KindInteger;
  // Step 1 gives precision 0, so integers show as whole numbers.
  SetUpNumeric(newName, newDefault, newMin, newMax, 1.0, newLabel, newGroup, 1.0);
}

void IParamRecord::SetShape(double newShape) { shape = newShape; }

void IParamRecord::AddDisplayText(int32_t w, const char* text) {
  DisplayTextEntry entry{};
  entry.value = w;
  CopyFixedText(entry.text, text);
  displayTexts.push_back(entry);
}

double IParamRecord::PlainFromNormalized(double n) const {
  // For example, shape 2, range 0..100 and n 0.5 give 25.
  return std::pow(n, shape) * (maxValue - minValue) + minValue;
}

double IParamRecord::NormalizedFromPlain(double v) const {
  double c = v;
  // Clamping keeps the ratio within 0..1. For example, 25 in 0..100 with shape 2 gives sqrt(0.25)
  // = 0.5.
  if (minValue > v) {
    c = minValue;
  } else if (maxValue < v) {
    c = maxValue;
  }
  return std::pow((c - minValue) / (maxValue - minValue), 1.0 / shape);
}

double IParamRecord::NormalizedValue() const { return NormalizedFromPlain(value); }

double IParamRecord::DefaultNormalized() const {
  return std::pow((defaultValue - minValue) / (maxValue - minValue), 1.0 / shape);
}

void IParamRecord::ApplyNormalized(double n) {
  double v = std::pow(n, shape) * (maxValue - minValue) + minValue;
  // The step grid counts from zero, not from minValue.
  if (kind != KindContinuous) v = std::floor(v / step + 0.5) * step;
  // Only the top is capped, since rounding can step past maxValue.
  value = v < maxValue ? v : maxValue;
}

void IParamRecord::SetPlainClamped(double v) {
  // NaN passes both range tests; from a damaged state it would reach the
  // host and the signal path, so the value stays as it was.
  if (v != v) return;
  if (v < minValue) {
    value = minValue;
  } else if (maxValue < v) {
    value = maxValue;
  } else {
    value = v;
  }
}

const char* IParamRecord::DisplayTextFor(int32_t w) const {
  for (const DisplayTextEntry& entry : displayTexts) {
    // The first matching entry wins, and an empty text counts as no text.
    if (entry.value == w) return entry.text[0] != '\0' ? entry.text : nullptr;
  }
  return nullptr;
}

bool IParamRecord::ValueOfDisplayText(const char* t, int32_t* w) const {
  if (!t) return false;
  for (const DisplayTextEntry& entry : displayTexts) {
    // The match is exact and case-sensitive, and the first entry wins among duplicates.
    if (std::strcmp(entry.text, t) == 0) {
      if (w) *w = entry.value;
      return true;
    }
  }
  return false;
}

bool IParamRecord::PlainFromText(const char* text, double* plain) const {
  if (!text || !plain) return false;
  int32_t whole = 0;
  // Display texts are tried before numbers.
  if (ValueOfDisplayText(text, &whole)) {
    *plain = whole;
    return true;
  }
  const auto skipSpace = [](const char* at) {
    while (*at != '\0' && std::isspace(static_cast<unsigned char>(*at))) ++at;
    return at;
  };
  const char* start = skipSpace(text);
  char* end = nullptr;
  double v = std::strtod(start, &end);
  // end == start means no digits were read. strtod also accepts "inf" and "nan", which the finite
  // test refuses.
  if (end == start || !std::isfinite(v)) return false;
  const char* rest = skipSpace(end);
  const size_t labelLength = std::strlen(label);
  // For example, with label "dB", "3 dB" passes while "3 dBx" leaves text and fails.
  if (labelLength > 0 && std::strncmp(rest, label, labelLength) == 0) {
    rest = skipSpace(rest + labelLength);
  }
  if (*rest != '\0') return false;
  *plain = displayNegated ? -v : v;
  return true;
}

std::string IParamRecord::FormatValueText(double v, ParamValueForm form,
                                          ValueTextStyle style) const {
  if (form == ParamValueForm::Normalized) v = PlainFromNormalized(v);
  if (style == ValueTextStyle::DisplayTexts && !displayTexts.empty()) {
    // The lookup uses the truncated value, so 1.7 looks up 1. A missing text falls through to the
    // number.
    if (const char* text = DisplayTextFor(TruncateToInt(v))) return text;
  }
  if (displayNegated) v = -v;
  char buffer[352];
  if (displayPrecision == 0) {
    // Precision 0 truncates rather than rounds: 2.9 shows as "2".
    std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(TruncateToInt(v)));
  } else {
    std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(displayPrecision), v);
  }
  return buffer;
}

std::string IParamRecord::UnitText() const {
  // A value shown by its display text gets no unit.
  if (DisplayTextFor(TruncateToInt(value))) return std::string();
  return label;
}
