// What mouse input and the plug-in do to a control's value and drawing flags.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/graphics/IBitmapControl.h"
#include "framework/graphics/IKnobMultiControl.h"
#include "framework/graphics/ISwitchControl.h"
#include "tests/graphics/EditorFixture.h"

namespace {

// A strip with no pixels behind it: geometry only.
IBitmapView Strip(int frameWidth, int frameHeight, int frames) {
  IBitmapView v;
  v.width = frameWidth;
  v.height = frameHeight * frames;
  v.frameCount = frames;
  return v;
}

MouseModifiers Mods(bool shift = false, bool control = false) {
  MouseModifiers m;
  m.left = true;
  m.shift = shift;
  m.control = control;
  return m;
}

struct DragCase {
  const char* name;
  KnobDirection direction;
  int frameWidth, frameHeight;
  double gearing;
  double start;
  std::vector<std::pair<int, int>> moves;  // (dx, dy) per drag step
  MouseModifiers mods;
  double expected;
};

class KnobDrag : public ::testing::TestWithParam<DragCase> {};

TEST_P(KnobDrag, MovesTheValueByTheGearedDistance) {
  const DragCase& c = GetParam();
  std::string log;
  EditPlugin plugin(&log);
  IKnobMultiControl knob(&plugin, 0, 0, 0, Strip(c.frameWidth, c.frameHeight, 61), c.direction,
                         c.gearing);
  knob.SetValue(c.start);
  int x = 0, y = 0;
  for (auto [dx, dy] : c.moves) {
    x += dx;
    y += dy;
    knob.MouseDragged(x, y, dx, dy, c.mods);
  }
  EXPECT_NEAR(knob.Value(), c.expected, 1e-12);
  // The plug-in heard the final (clamped) value; a continuous parameter
  // keeps it unsnapped.
  EXPECT_NEAR(plugin.GetParam(0)->NormalizedValue(), c.expected, 1e-12);
}

const DragCase kDragCases[] = {
    {"up10", KnobDirection::Vertical, 75, 74, 2.0, 0.5, {{0, -10}}, Mods(), 0.5 + 10.0 / 74 / 2},
    {"up10Shift",
     KnobDirection::Vertical,
     75,
     74,
     2.0,
     0.5,
     {{0, -10}},
     Mods(true),
     0.5 + 10.0 / 74 / 20},
    {"up10Ctrl",
     KnobDirection::Vertical,
     75,
     74,
     2.0,
     0.5,
     {{0, -10}},
     Mods(false, true),
     0.5 + 10.0 / 74 / 20},
    {"oneHeightIsHalfTheRange", KnobDirection::Vertical, 75, 74, 2.0, 0.2, {{0, -74}}, Mods(), 0.7},
    {"downLowers", KnobDirection::Vertical, 75, 75, 2.0, 0.5, {{0, 15}}, Mods(), 0.4},
    {"sidewaysMovesNoVerticalKnob",
     KnobDirection::Vertical,
     75,
     74,
     2.0,
     0.5,
     {{40, 0}},
     Mods(),
     0.5},
    {"pastTheEndAndBackLosesNoTravel",
     KnobDirection::Vertical,
     75,
     74,
     2.0,
     0.9,
     {{0, -74}, {0, 37}},
     Mods(),
     0.75},
    {"micAcrossTheGrille", KnobDirection::Horizontal, 475, 376, 0.5, 0.0, {{238, 0}}, Mods(), 1.0},
    {"micLeft", KnobDirection::Horizontal, 475, 376, 0.5, 0.5, {{-95, 0}}, Mods(), 0.1},
    {"micFine", KnobDirection::Horizontal, 475, 376, 0.5, 0.5, {{95, 0}}, Mods(true), 0.54},
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Table, KnobDrag, ::testing::ValuesIn(kDragCases),
                         [](const ::testing::TestParamInfo<DragCase>& i) {
                           return std::string(i.param.name);
                         });

TEST(KnobWheel, NotchesStepTheValueAndClamp) {
  std::string log;
  EditPlugin plugin(&log);
  IKnobMultiControl knob(&plugin, 0, 0, 1, Strip(75, 74, 61), KnobDirection::Vertical, 2.0);
  knob.SetValue(0.5);
  knob.MouseWheeled(0, 0, Mods(), 3);
  EXPECT_NEAR(knob.Value(), 0.53, 1e-12);
  knob.MouseWheeled(0, 0, Mods(false, true), -3);
  EXPECT_NEAR(knob.Value(), 0.527, 1e-12);
  knob.MouseWheeled(0, 0, Mods(true), 1);
  EXPECT_NEAR(knob.Value(), 0.528, 1e-12);
  knob.MouseWheeled(0, 0, Mods(), 100);
  EXPECT_EQ(knob.Value(), 1.0);
  // Each turn informed the plug-in, without begin or end notifications.
  EXPECT_EQ(log, " S1=0.53 S1=0.527 S1=0.528 S1=1");
}

TEST(Switch, StepsThroughItsFramesAndWraps) {
  std::string log;
  EditPlugin plugin(&log);
  ISwitchControl two(&plugin, 0, 0, 0, Strip(74, 24, 2), BlendNormal);
  two.SetValue(1.0);
  two.MousePressed(1, 1, Mods());
  EXPECT_EQ(two.Value(), 0.0);
  two.MousePressed(1, 1, Mods());
  EXPECT_EQ(two.Value(), 1.0);

  ISwitchControl three(&plugin, 0, 0, 1, Strip(10, 10, 3), BlendNormal);
  std::vector<double> seen;
  for (int i = 0; i < 4; ++i) {
    three.MousePressed(1, 1, Mods());
    seen.push_back(three.Value());
  }
  EXPECT_EQ(seen, (std::vector<double>{0.5, 1.0, 0.0, 0.5}));
}

TEST(Switch, AWholeDoubleClickStepsTwice) {
  ProbeEditor ed;
  auto* sw = new ISwitchControl(&ed.plugin, 0, 0, 0, Strip(74, 24, 2), BlendNormal);
  ed.graphics.AddControl(sw);
  sw->SetValue(1.0);
  const MouseModifiers m = Mods();
  ed.graphics.RouteMouseDown(5, 5, m);
  ed.graphics.RouteMouseUp(5, 5, m);
  EXPECT_EQ(sw->Value(), 0.0);
  ed.graphics.RouteDoubleClick(5, 5, m);
  ed.graphics.RouteMouseUp(5, 5, m);
  EXPECT_EQ(sw->Value(), 1.0);
  EXPECT_EQ(ed.log, " B0 S0=0 E0 S0=1 E0");
}

TEST(DoubleClick, ReturnsToTheValueAtAttachment) {
  std::string log;
  EditPlugin plugin(&log);
  plugin.GetParam(0)->SetPlainClamped(3.0);
  auto* g = new IGraphicsOffscreen(&plugin, 100, 100, 25);
  auto* knob =
      new IKnobMultiControl(&plugin, 0, 0, 0, Strip(75, 74, 61), KnobDirection::Vertical, 2.0);
  auto* unbound =
      new IKnobMultiControl(&plugin, 0, 0, -1, Strip(75, 74, 61), KnobDirection::Vertical, 2.0);
  g->AddControl(knob);
  g->AddControl(unbound);
  plugin.AttachEditor(g);
  EXPECT_DOUBLE_EQ(knob->DefaultValue(), 0.3);
  knob->SetValue(0.9);
  knob->MouseDoubleClicked(0, 0, Mods());
  EXPECT_DOUBLE_EQ(knob->Value(), 0.3);
  EXPECT_EQ(log, " S0=0.3");
  // Never given a value by the plug-in: no default, a double click does nothing.
  unbound->SetValue(0.6);
  unbound->MouseDoubleClicked(0, 0, Mods());
  EXPECT_EQ(unbound->DefaultValue(), -1.0);
  EXPECT_EQ(unbound->Value(), 0.6);
}

TEST(FromPlugin, PlainValuesAreClampedAndNormalized) {
  std::string log;
  EditPlugin plugin(&log);
  IGraphicsOffscreen g(&plugin, 100, 100, 25);
  auto* a = new IKnobMultiControl(&plugin, 0, 0, 1, Strip(75, 74, 61), KnobDirection::Vertical, 2);
  auto* b = new IKnobMultiControl(&plugin, 0, 0, 1, Strip(75, 74, 61), KnobDirection::Vertical, 2);
  auto* other =
      new IKnobMultiControl(&plugin, 0, 0, 2, Strip(75, 74, 61), KnobDirection::Vertical, 2);
  g.AddControl(a);
  g.AddControl(b);
  g.AddControl(other);
  struct Row {
    double value;
    ParamValueForm form;
    double expected;
  };
  const Row rows[] = {
      {0.0, ParamValueForm::Normalized, 0.0},  // first value: the default
      {25.0, ParamValueForm::Plain, 1.0},     {-3.0, ParamValueForm::Plain, 0.0},
      {2.5, ParamValueForm::Plain, 0.25},     {0.8, ParamValueForm::Normalized, 0.8},
  };
  for (const Row& r : rows) {
    g.SetControlFromPlugin(1, r.value, r.form);
    EXPECT_DOUBLE_EQ(a->Value(), r.expected) << r.value;
    EXPECT_DOUBLE_EQ(b->Value(), r.expected) << r.value;
  }
  EXPECT_EQ(other->Value(), 0.0);
  EXPECT_EQ(other->DefaultValue(), -1.0);
  EXPECT_EQ(log, "");  // the plug-in is never told of its own values
  // A parameter the plug-in does not have changes nothing.
  g.SetControlFromPlugin(7, 5.0, ParamValueForm::Plain);
  EXPECT_DOUBLE_EQ(a->Value(), 0.8);
}

TEST(FromPlugin, OnlyTheFirstAuxiliaryEntryOfAParameterIsUpdated) {
  std::string log;
  EditPlugin plugin(&log);
  IGraphicsOffscreen g(&plugin, 100, 100, 25);
  auto* c = new ProbeControl(&plugin, &log, 0, IRect{0, 0, 10, 10}, -1);
  c->AuxParams() = {{0.0, 2}, {0.0, 1}, {0.0, 1}};
  g.AddControl(c);
  c->MarkDrawn();
  g.SetControlFromPlugin(1, 0.4, ParamValueForm::Normalized);
  EXPECT_EQ(c->AuxParams()[0].value, 0.0);
  EXPECT_EQ(c->AuxParams()[1].value, 0.4);
  EXPECT_EQ(c->AuxParams()[2].value, 0.0);
  EXPECT_TRUE(c->NeedsRedraw());
}

// A control changed by a value setter is drawn on two consecutive paints;
// one changed by the mouse once.
TEST(DrawFlags, SettersRedrawTwiceMouseChangesOnce) {
  std::string log;
  EditPlugin plugin(&log);
  IKnobMultiControl knob(&plugin, 0, 0, 0, Strip(75, 74, 61), KnobDirection::Vertical, 2.0);
  EXPECT_TRUE(knob.NeedsRedraw());  // created dirty
  knob.MarkDrawn();
  EXPECT_FALSE(knob.NeedsRedraw());

  knob.ApplyPluginValue(0.5);  // first value: default only, nothing marked
  EXPECT_FALSE(knob.NeedsRedraw());
  knob.ApplyPluginValue(0.5);  // unchanged
  EXPECT_FALSE(knob.NeedsRedraw());
  knob.ApplyPluginValue(0.7);
  EXPECT_TRUE(knob.NeedsRedraw());
  knob.MarkDrawn();
  EXPECT_TRUE(knob.NeedsRedraw());
  knob.MarkDrawn();
  EXPECT_FALSE(knob.NeedsRedraw());

  knob.MouseWheeled(0, 0, Mods(), 1);
  EXPECT_TRUE(knob.NeedsRedraw());
  knob.MarkDrawn();
  EXPECT_FALSE(knob.NeedsRedraw());

  knob.ApplyPluginValue(NAN);  // a NaN counts as a change and is clamped
  EXPECT_TRUE(knob.NeedsRedraw());
  EXPECT_TRUE(std::isfinite(knob.Value()));
}

TEST(DrawFlags, GrayingDrawsAtAQuarterAndTakesNoPresses) {
  ProbeEditor ed;
  auto* c = ed.Add(IRect{0, 0, 10, 10}, 0);
  c->MarkDrawn();
  c->SetGrayed(true);
  EXPECT_FLOAT_EQ(c->Blend().weight, 0.25f);
  EXPECT_TRUE(c->NeedsRedraw());
  ed.graphics.RouteMouseDown(5, 5, Mods());
  EXPECT_EQ(ed.log, "");
  c->SetGrayed(false);
  EXPECT_FLOAT_EQ(c->Blend().weight, 1.0f);
}

TEST(ValueEntry, DisabledEntryMakesARightPressAPlainPress) {
  ProbeEditor ed;
  auto* knob =
      new IKnobMultiControl(&ed.plugin, 0, 0, 0, Strip(75, 74, 61), KnobDirection::Vertical, 2.0);
  ed.graphics.AddControl(knob);
  knob->MarkDrawn();
  MouseModifiers right;
  right.right = true;
  ed.graphics.RouteMouseDown(5, 5, right);
  ed.graphics.RouteMouseUp(5, 5, right);
  EXPECT_EQ(ed.log, " B0 E0");
  EXPECT_FALSE(knob->RedrawPending());
}

// A committed value-entry box is read as the host formats read a typed value:
// what is not a value of the parameter changes nothing (it used to become 0,
// or the number in front of the rest), the unit label may follow, a negated
// display is negated back, and a toggle without display texts takes the
// number typed.
TEST(ValueEntry, TypedTextIsReadAsHostsReadIt) {
  enum Param { kDecibels, kToggle, kNegated };
  struct Case {
    int param;
    const char* text;
    double expected;  // the parameter's plain value after the commit
  };
  const Case cases[] = {
      {kDecibels, "7.5", 7.5}, {kDecibels, " 7.5 dB ", 7.5}, {kDecibels, "12.5", 10.0},
      {kDecibels, "", 5.0},    {kDecibels, "-", 5.0},        {kDecibels, "1.2.3", 5.0},
      {kDecibels, "7x", 5.0},  {kDecibels, "nan", 5.0},      {kDecibels, "1e999", 5.0},
      {kToggle, "1", 1.0},     {kNegated, "-3", 3.0},
  };
  for (const Case& c : cases) {
    ProbeEditor ed;
    ed.plugin.GetParam(kDecibels)->SetUpNumeric("Level", 5.0, 0.0, 10.0, 0.1, "dB", "", 1.0);
    ed.plugin.GetParam(kToggle)->kind = KindToggle;
    ed.plugin.GetParam(kToggle)->SetUpInteger("Switch", 0.0, 0.0, 1.0, "", "");
    ed.plugin.GetParam(kNegated)->displayNegated = true;
    IParamRecord* param = ed.plugin.GetParam(c.param);
    const double start = param->value;
    ProbeControl* control = ed.Add(IRect{0, 0, 10, 10}, c.param);
    control->SetValue(param->NormalizedValue());
    ed.graphics.ApplyEnteredText(control, param, c.text);
    EXPECT_DOUBLE_EQ(param->value, c.expected) << "\"" << c.text << "\"";
    EXPECT_DOUBLE_EQ(control->Value(), param->NormalizedValue()) << "\"" << c.text << "\"";
    // A text that changes nothing reaches neither the host nor the effect.
    EXPECT_EQ(ed.log.empty(), c.expected == start) << "\"" << c.text << "\": " << ed.log;
  }
}

struct FrameCase {
  int frames;
  double value;
  int frameIndex;
};

// The value picks the nearest frame, and the frame drawn is exactly that
// frame of the strip: whole, inside the image, never a mix of two.
TEST(FrameChoice, TheValueRoundsToTheNearestWholeFrame) {
  const FrameCase cases[] = {
      {61, 0.0, 0},  {61, 0.5, 30}, {61, 0.991, 59}, {61, 0.992, 60}, {61, 1.0, 60}, {61, 1.5, 60},
      {61, -0.5, 0}, {61, NAN, 0},  {2, 0.49, 0},    {2, 0.5, 1},     {1, 0.7, 0},
  };
  for (const FrameCase& c : cases) {
    const IBitmapView v = Strip(75, 74, c.frames);
    const FilmstripFrame f = FilmstripFrameFor(v, c.value);
    EXPECT_EQ(f.frameIndex, c.frameIndex) << c.frames << " " << c.value;
    EXPECT_EQ(f.srcX, 0);
    EXPECT_EQ(f.srcY, f.frameIndex * 74) << c.frames << " " << c.value;
  }
}

// Sweeping the value from 0 to 1 shows every frame of a strip, in order, each
// for an equal share of the travel (the ends half a share), with the source
// inside the image, in either direction of strip.
TEST(FrameChoice, ASweepShowsEveryFrameInOrder) {
  for (bool sideBySide : {false, true}) {
    for (int frames : {2, 5, 61}) {
      IBitmapView v = Strip(75, 74, frames);
      if (sideBySide) {
        v.width = 75 * frames;
        v.height = 74;
        v.framesSideBySide = true;
      }
      SCOPED_TRACE(frames);
      std::vector<int> shown(frames, 0);
      int last = 0;
      constexpr int kSteps = 12000;
      for (int i = 0; i <= kSteps; ++i) {
        const FilmstripFrame f = FilmstripFrameFor(v, static_cast<double>(i) / kSteps);
        ASSERT_GE(f.frameIndex, last) << i;
        ASSERT_LE(f.frameIndex, last + 1) << i;
        last = f.frameIndex;
        ++shown[f.frameIndex];
        EXPECT_EQ(f.srcX, sideBySide ? f.frameIndex * 75 : 0);
        EXPECT_EQ(f.srcY, sideBySide ? 0 : f.frameIndex * 74);
        EXPECT_LE(f.srcX + 75, v.width);
        EXPECT_LE(f.srcY + 74, v.height);
      }
      const double share = static_cast<double>(kSteps) / (frames - 1);
      for (int k = 0; k < frames; ++k) {
        const double expected = (k == 0 || k == frames - 1) ? share / 2 : share;
        EXPECT_NEAR(shown[k], expected, 2.0) << "frame " << k;
      }
    }
  }
}

}  // namespace
