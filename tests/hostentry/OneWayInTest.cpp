// Every binding's way in for a host's parameter change, in one table: the
// parameter record, the editor control bound to it and the ParamChanged
// count must come out the same whichever entry the value took.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/hostentry/HostEntry.h"

namespace hostentry {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Change {
  const char* what;
  int index;
  // What the host sends, as a normalized value; plain entries get the same
  // position in plain units (both parameters start at 0 and have shape 1).
  double normalized;
  // The record's plain value afterwards, by the form the entry carries
  // (only whole-value parameters differ: normalized values snap to the step
  // grid, plain values are stored as given unless the entry snaps them).
  // NaN: the change is refused and nothing moves.
  double plainAfterNormalized;
  double plainAfterPlain;
};

const Change kChanges[] = {
    {"inside the range", kKnob, 0.25, 2.5, 2.5},
    {"above the range", kKnob, 1.7, 10.0, 10.0},
    {"below the range", kKnob, -0.5, 0.0, 0.0},
    {"a whole-value step", kSteps, 0.75, 3.0, 3.0},
    {"between two steps", kSteps, 0.6, 2.0, 2.4},
    {"not a number", kKnob, kNaN, kNaN, kNaN},
    {"infinite", kKnob, kInf, kNaN, kNaN},
    {"minus infinite", kSteps, -kInf, kNaN, kNaN},
    {"no such parameter", kNumParams, 0.5, kNaN, kNaN},
    {"a negative index", -1, 0.5, kNaN, kNaN},
};

std::vector<HostEntry> AllEntries() { return EveryBinding(&BindingRows::entries); }

// A table that lost a binding's rows would pass every check without running
// them: two entries, one start and stop per binding (LV2: one entry, where
// it is built), and the five stored states of VST2, VST3 and CLAP.
TEST(OneWayIn, EveryTableHoldsEveryBindingsRows) {
  const size_t lv2 = Lv2Rows().entries.size();
  EXPECT_EQ(AllEntries().size(), 8 + lv2);
  EXPECT_EQ(EveryBinding(&BindingRows::lifeCycles).size(), 4 + lv2);
  EXPECT_EQ(EveryBinding(&BindingRows::stateFormats).size(), 5u);
}

TEST(OneWayIn, EveryEntryChangesRecordControlAndHookAlike) {
  for (const HostEntry& entry : AllEntries()) {
    for (const Change& c : kChanges) {
      if (std::isnan(c.normalized) && !entry.carriesNaN) continue;
      SCOPED_TRACE(std::string(entry.name) + ": " + c.what);
      std::unique_ptr<EntryInstance> fx = entry.create();
      IFxBase& core = fx->Core();
      double before[kNumParams];
      for (int i = 0; i < kNumParams; ++i) before[i] = core.GetParam(i)->value;

      const double range = core.GetParam(c.index == kSteps ? kSteps : kKnob)->maxValue;
      const double sent = entry.form == ParamValueForm::Plain ? c.normalized * range : c.normalized;
      const bool accepted = fx->Send(c.index, sent);

      const bool asSent = entry.form == ParamValueForm::Plain &&
                          entry.plainSteps == PlainSteps::AsSent;
      const double expected = asSent ? c.plainAfterPlain : c.plainAfterNormalized;
      const bool refused = std::isnan(expected);
      if (entry.answers) {
        EXPECT_EQ(accepted, !refused);
      }
      for (int i = 0; i < kNumParams; ++i) {
        const IParamRecord& param = *core.GetParam(i);
        const bool target = !refused && i == c.index;
        EXPECT_DOUBLE_EQ(param.value, target ? expected : before[i]) << "parameter " << i;
        // The control shows what the record holds, snapped or clamped.
        EXPECT_DOUBLE_EQ(fx->Control(i)->Value(), param.NormalizedValue()) << "control " << i;
        EXPECT_EQ(fx->Changes(i), target ? 1 : 0) << "ParamChanged " << i;
      }
    }
  }
}

}  // namespace
}  // namespace hostentry
