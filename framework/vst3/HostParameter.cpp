/*
 * Describes host-visible parameters: the constructor fills a ParameterInfo once. The base class
 * parses text as a raw normalized number. ListParameter spreads a list of names over evenly spaced
 * normalized values, with steps equal to the number of entries minus one. For example, three
 * entries give 2 steps, and index 1 is 0.5.
 */
#include "framework/vst3/HostParameter.h"

#include <cstdlib>

#include "framework/vst3/Vst3Text.h"

namespace vst3 {

HostParameter::HostParameter(ParamID id, const char* title, int32 stepCount,
                             ParamValue defaultNormalized, int32 flags, UnitID unitId)
    : info_() {
  info_.id = id;
  WidenText(info_.title, 128, title);
  info_.stepCount = stepCount;
  info_.defaultNormalizedValue = defaultNormalized;
  info_.flags = flags;
  info_.unitId = unitId;
}

bool HostParameter::FromString(const TChar* text, ParamValue& normalized) const {
  char buffer[128];
  // The host's text is narrowed into 128 chars, so longer input is cut.
  NarrowText(buffer, sizeof buffer, text);
  char* end = nullptr;
  const double v = std::strtod(buffer, &end);
  // Fails only when no number starts the text; trailing text is ignored and the value is not
  // clamped.
  if (end == buffer) return false;
  normalized = v;
  return true;
}

namespace {
int32 StepsFor(const std::vector<std::string>& entries) {
  // A single entry gives 0 steps, the same as an empty list.
  return entries.empty() ? 0 : static_cast<int32>(entries.size()) - 1;
}
ParamValue IndexToNormalized(int32 index, int32 steps) {
  return steps > 0 ? static_cast<ParamValue>(index) / steps : 0.0;
}
}  // namespace

ListParameter::ListParameter(ParamID id, const char* title, const std::vector<std::string>& entries,
                             int32 defaultIndex, int32 flags, UnitID unitId)
    : HostParameter(id, title, StepsFor(entries),
                    IndexToNormalized(defaultIndex, StepsFor(entries)), flags, unitId),
      entries_(entries) {}

int32 ListParameter::StepOf(ParamValue normalized) const {
  const int32 steps = Info().stepCount;
  if (steps <= 0) return 0;
  // A NaN or non-positive value fails the test and maps to step 0.
  if (!(normalized > 0.0)) return 0;
  if (normalized >= 1.0) return steps;
  // Each step owns an equal slice of the normalized range. For example, with 2 steps, 0.4 × 3 =
  // 1.2 gives step 1 and 0.7 × 3 = 2.1 gives step 2.
  const int32 step = static_cast<int32>(normalized * (steps + 1));
  return step < steps ? step : steps;
}

bool ListParameter::FromString(const TChar* text, ParamValue& normalized) const {
  char buffer[128];
  NarrowText(buffer, sizeof buffer, text);
  const int32 steps = Info().stepCount;
  for (size_t i = 0; i < entries_.size(); ++i) {
    // Matching is exact and case-sensitive, and the first equal entry wins.
    if (entries_[i] == buffer) {
      normalized = IndexToNormalized(static_cast<int32>(i), steps);
      return true;
    }
  }
  return false;
}

ParamValue ListParameter::ToPlain(ParamValue normalized) const {
  return static_cast<ParamValue>(StepOf(normalized));
}

}  // namespace vst3
