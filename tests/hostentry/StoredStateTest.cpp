// Every format's stored state in one table: VST2 program and bank chunks,
// VST3 component and controller state, CLAP state. A stored state either
// loads whole or is refused with every setting as it was, and the same
// stored values give the same settings whichever format carried them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>

#include "tests/hostentry/HostEntry.h"

namespace hostentry {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// LV2 keeps its settings in its control ports: it stores no state.
std::vector<StateFormat> AllFormats() { return EveryBinding(&BindingRows::stateFormats); }

// What the saving instance holds, and what the loading one holds before.
constexpr double kSaved[kNumParams] = {2.5, 3.0};
constexpr double kBefore[kNumParams] = {7.5, 0.0};

void SetValues(IFxBase& core, const double (&values)[kNumParams]) {
  for (int i = 0; i < kNumParams; ++i)
    core.SetParameterFromHost(i, values[i], ParamValueForm::Plain);
}

// A state saved with kSaved and the host bypass on.
std::vector<uint8_t> SavedState(const StateFormat& format) {
  std::unique_ptr<StateInstance> source = format.create();
  SetValues(source->Core(), kSaved);
  source->Core().SetBypassed(true);
  return source->Save();
}

// A loading instance at kBefore, host bypass off, no hook calls counted.
std::unique_ptr<StateInstance> Target(const StateFormat& format) {
  std::unique_ptr<StateInstance> target = format.create();
  SetValues(target->Core(), kBefore);
  target->ClearChanges();
  return target;
}

// Refused: the failure answer, every value and the bypass as they were, no
// ParamChanged.
void ExpectUnchanged(StateInstance& fx) {
  for (int i = 0; i < kNumParams; ++i) {
    EXPECT_EQ(fx.Core().GetParam(i)->value, kBefore[i]) << "parameter " << i;
    EXPECT_EQ(fx.Changes(i), 0) << "ParamChanged " << i;
  }
  EXPECT_FALSE(fx.HostBypass());
}

// Loaded whole: every parameter set once, in its range.
void ExpectWhole(StateInstance& fx) {
  for (int i = 0; i < kNumParams; ++i) {
    const IParamRecord& param = *fx.Core().GetParam(i);
    EXPECT_EQ(fx.Changes(i), 1) << "ParamChanged " << i;
    EXPECT_TRUE(param.value >= param.minValue && param.value <= param.maxValue) << i;
  }
}

TEST(StoredState, EveryTruncationIsRefusedWithNothingChanged) {
  for (const StateFormat& format : AllFormats()) {
    SCOPED_TRACE(format.name);
    const std::vector<uint8_t> valid = SavedState(format);
    const size_t flagBytes = format.bypass == BypassField::Int32 ? 4 : 0;
    ASSERT_EQ(valid.size(), format.valuesAt + 8 * kNumParams + flagBytes);
    for (size_t length = 0; length < valid.size(); ++length) {
      SCOPED_TRACE(length);
      std::unique_ptr<StateInstance> fx = Target(format);
      EXPECT_FALSE(fx->Load(std::vector<uint8_t>(valid.begin(), valid.begin() + length)));
      ExpectUnchanged(*fx);
    }
    std::unique_ptr<StateInstance> fx = Target(format);
    ASSERT_TRUE(fx->Load(valid));
    ExpectWhole(*fx);
    for (int i = 0; i < kNumParams; ++i) {
      EXPECT_EQ(fx->Core().GetParam(i)->value, kSaved[i]);
    }
    EXPECT_EQ(fx->HostBypass(), format.bypass == BypassField::Int32);
  }
}

// Every byte of every format's state overwritten in turn: whatever it now
// says, the load is whole or refused with nothing changed. (A bank whose
// preset now says it holds no state is whole too: the preset takes the live
// settings, and no parameter changes.)
TEST(StoredState, EveryDamagedByteLoadsWholeOrNothing) {
  for (const StateFormat& format : AllFormats()) {
    SCOPED_TRACE(format.name);
    const std::vector<uint8_t> valid = SavedState(format);
    for (size_t at = 0; at < valid.size(); ++at) {
      for (uint8_t b : {uint8_t{0x00}, uint8_t{0x7F}, uint8_t{0xFF}}) {
        SCOPED_TRACE(std::to_string(at) + " := " + std::to_string(b));
        std::vector<uint8_t> damaged = valid;
        damaged[at] = b;
        std::unique_ptr<StateInstance> fx = Target(format);
        if (fx->Load(damaged)) {
          if (fx->Changes(0) == 0) {
            ExpectUnchanged(*fx);
          } else {
            ExpectWhole(*fx);
          }
        } else {
          ExpectUnchanged(*fx);
        }
      }
    }
  }
}

struct Stored {
  const char* what;
  double values[kNumParams];
  int32_t flag;
  // The settings afterwards; NaN: refused.
  double after[kNumParams];
};

const Stored kStored[] = {
    {"inside the ranges", {2.5, 3.0}, 1, {2.5, 3.0}},
    {"below the ranges clamp", {-3.0, -1.0}, 0, {0.0, 0.0}},
    {"above the ranges clamp", {11.0, 9.0}, 1, {10.0, 4.0}},
    {"huge values clamp", {1e300, -1e300}, 0, {10.0, 0.0}},
    {"a whole-value parameter keeps a stored fraction", {0.0, 2.4}, 0, {0.0, 2.4}},
    {"a NaN is refused", {kNaN, 3.0}, 0, {kNaN, kNaN}},
    {"an infinity is refused", {2.5, kInf}, 0, {kNaN, kNaN}},
    {"a minus infinity is refused", {-kInf, 3.0}, 0, {kNaN, kNaN}},
    {"a bypass flag of 2 is refused", {2.5, 3.0}, 2, {kNaN, kNaN}},
    {"a bypass flag of -1 is refused", {2.5, 3.0}, -1, {kNaN, kNaN}},
};

TEST(StoredState, SameStoredValuesGiveTheSameSettingsInEveryFormat) {
  // Per stored case: the first format's settings, which every other format
  // must reproduce.
  std::map<std::string, std::vector<double>> firstSeen;
  for (const StateFormat& format : AllFormats()) {
    const std::vector<uint8_t> valid = SavedState(format);
    for (const Stored& c : kStored) {
      const bool hasFlag = format.bypass == BypassField::Int32;
      if (!hasFlag && c.flag != 0 && c.flag != 1) continue;
      SCOPED_TRACE(std::string(format.name) + ": " + c.what);
      std::vector<uint8_t> bytes = valid;
      for (int i = 0; i < kNumParams; ++i)
        std::memcpy(bytes.data() + format.valuesAt + 8 * i, &c.values[i], 8);
      if (hasFlag) std::memcpy(bytes.data() + format.valuesAt + 8 * kNumParams, &c.flag, 4);
      std::unique_ptr<StateInstance> fx = Target(format);
      const bool loaded = fx->Load(bytes);
      const bool refused = std::isnan(c.after[0]);
      EXPECT_EQ(loaded, !refused);
      if (refused) {
        ExpectUnchanged(*fx);
        continue;
      }
      ExpectWhole(*fx);
      std::vector<double> settings;
      for (int i = 0; i < kNumParams; ++i) {
        settings.push_back(fx->Core().GetParam(i)->value);
        EXPECT_EQ(settings.back(), c.after[i]) << "parameter " << i;
      }
      if (hasFlag) {
        EXPECT_EQ(fx->HostBypass(), c.flag == 1);
      }
      auto seen = firstSeen.emplace(c.what, settings);
      EXPECT_EQ(settings, seen.first->second);
    }
  }
}

}  // namespace
}  // namespace hostentry
