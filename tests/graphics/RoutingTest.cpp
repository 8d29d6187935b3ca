// Which control an event reaches and which edit gestures the plug-in hears,
// as tables of event scripts over one fixed set of overlapping controls.
#include <gtest/gtest.h>

#include <cctype>

#include "tests/graphics/EditorFixture.h"
#include "tools/torva-snapshot/EditorEventScript.h"

namespace {

// The controls every case starts from (name = index):
//   0 backdrop (0,0)-(200,100), unbound
//   1 (10,10)-(50,50) parameter 0
//   2 (30,30)-(70,70) parameter 1, overlapping 1 and attached later
//   3 (100,10)-(140,50) parameter 2, takes keys
struct RoutingCase {
  const char* name;
  // Only a right click depends on the format: VST3 hands it to the host menu when the control is
  // bound.
  PluginFormat format;
  const char* script;    // standard events plus "hide n", "gray n", "dblpress n", "hoveron"
  const char* expected;  // the plug-in's and the controls' log; " K0"/" K1": key answers
};

// Each expected log interleaves plug-in entries with control entries in the order they happen; B
// and E name a parameter, press a control, so a press on control 2 (parameter 1) logs B1 press2.
const RoutingCase kCases[] = {
    {"press in the overlap goes to the later control", PluginFormat::VST2, "down 40,40; up 40,40",
     " B1 press2 release2 E1"},
    {"press outside the overlap", PluginFormat::VST2, "down 15,15; up 15,15",
     " B0 press1 release1 E0"},
    {"press on the unbound backdrop edits nothing", PluginFormat::VST2, "down 80,80; up 80,80",
     " press0 release0"},
    {"press and release over no control", PluginFormat::VST2, "down 250,50; up 250,50", ""},
    {"a hidden control takes no press", PluginFormat::VST2, "hide 2; down 40,40; up 40,40",
     " B0 press1 release1 E0"},
    {"a grayed control takes no press", PluginFormat::VST2, "gray 2; down 40,40; up 40,40",
     " B0 press1 release1 E0"},
    {"a grayed control takes no wheel", PluginFormat::VST2, "gray 3; wheel 120,20 1", " wheel0(1)"},
    {"a grayed control takes no key", PluginFormat::VST2, "gray 3; key 120,20 65", " K0"},
    {"captured control keeps drag and release when hidden", PluginFormat::VST2,
     "down 40,40; hide 2; drag 45,38; up 300,300", " B1 press2 drag2(5,-2) release2 E1"},
    {"captured control keeps drag and release when grayed", PluginFormat::VST2,
     "down 105,20; gray 3; drag 5,5; up 5,5", " B2 press3 drag3(-100,-15) release3 E2"},
    {"press and release without movement: no drag", PluginFormat::VST2,
     "down 20,20; drag 20,20; up 20,20", " B0 press1 release1 E0"},
    {"a move to the same position is no drag", PluginFormat::VST2,
     "down 20,20; drag 25,20; drag 25,20; drag 25,23; up 25,23",
     " B0 press1 drag1(5,0) drag1(0,3) release1 E0"},
    {"a drag with nothing captured goes nowhere", PluginFormat::VST2, "drag 20,20", ""},
    {"release over a control that was not pressed", PluginFormat::VST2, "down 250,50; up 20,20",
     " release1 E0"},
    {"double click on a knob", PluginFormat::VST2, "down 20,20; up 20,20; dblclick 20,20; up 20,20",
     " B0 press1 release1 E0 dbl1 release1 E0"},
    {"double click on a control taking it as a press", PluginFormat::VST2,
     "dblpress 1; down 20,20; up 20,20; dblclick 20,20; drag 22,20; up 22,20",
     " B0 press1 release1 E0 press1 drag1(2,0) release1 E0"},
    {"double click over no control", PluginFormat::VST2, "dblclick 250,50; up 250,50", ""},
    {"keys over the backdrop go on to the host", PluginFormat::VST2, "key 80,80 65", " K0"},
    {"keys over no control go on to the host", PluginFormat::VST2, "key 250,50 65", " K0"},
    {"a key over a control is offered to it", PluginFormat::VST2, "key 20,20 65; key 120,20 65",
     " key1 K0 key3 K1"},
    {"wheel without modifiers", PluginFormat::VST2, "wheel 20,20 2", " wheel1(2)"},
    {"wheel with modifiers reaches the same control", PluginFormat::VST2,
     "wheel 20,20 -3 ctrl shift", " wheel1(-3)"},
    {"wheel goes to the captured control", PluginFormat::VST2, "down 40,40; wheel 120,20 -1",
     " B1 press2 wheel2(-1)"},
    {"VST3: right click on a bound control opens the host menu", PluginFormat::VST3,
     "down 20,20 right; drag 30,30 right; up 20,20 right", " M0@20,20 release1 E0"},
    {"VST3: right click on the unbound backdrop is a press", PluginFormat::VST3, "down 80,80 right",
     " press0"},
    {"VST3: left click is an edit", PluginFormat::VST3, "down 20,20; up 20,20",
     " B0 press1 release1 E0"},
    {"VST2: right click is an edit", PluginFormat::VST2, "down 20,20 right", " B0 press1"},
    {"hover is not routed unless asked for", PluginFormat::VST2, "hover 20,20", ""},
    {"hover reaches the control under the mouse and leaves the last one", PluginFormat::VST2,
     "hoveron; hover 20,20; hover 40,40; leave", " hover1 hover2 left1 left0 left1 left2 left3"},
};

// Lets gtest print a failing case by its name instead of its bytes.
void PrintTo(const RoutingCase& c, std::ostream* os) { *os << c.name; }

class Routing : public ::testing::TestWithParam<RoutingCase> {};

TEST_P(Routing, EventsReachTheRightControl) {
  const RoutingCase& c = GetParam();
  // The fixture names each control by its index at Add, so these adds must stay in this order to
  // match the names used in kCases.
  ProbeEditor ed(c.format);
  ed.Add(IRect{0, 0, 200, 100}, -1);
  ed.Add(IRect{10, 10, 50, 50}, 0);
  ed.Add(IRect{30, 30, 70, 70}, 1);
  // Control 3 takes keys: its KeyPressed returns true, which the loop logs as K1.
  ed.Add(IRect{100, 10, 140, 50}, 2, true);

  // The four test-only verbs join the standard ones before parsing, so scripts can change controls
  // between events.
  std::vector<ScriptVerb> verbs = StandardScriptVerbs();
  verbs.push_back({"hide", false, true});
  verbs.push_back({"gray", false, true});
  verbs.push_back({"dblpress", false, true});
  verbs.push_back({"hoveron", false, false});
  std::vector<ScriptEvent> events;
  std::string error;
  ASSERT_TRUE(ParseEventScript(c.script, verbs, &events, &error)) << error;
  for (const ScriptEvent& e : events) {
    // e.number is used as a control index only by the hide, gray and dblpress branches below.
    IControl* target = ed.graphics.GetControl(e.number);
    if (e.verb == "hide") {
      target->SetHidden(true);
    } else if (e.verb == "gray") {
      target->SetGrayed(true);
    } else if (e.verb == "dblpress") {
      target->SetDoubleClickAsPress(true);
    } else if (e.verb == "hoveron") {
      // With hover on, moving from control 1 to control 2 logs hover2 then left1, and leave logs
      // left for every control in index order, as the last case expects.
      ed.graphics.SetHandleHover(true);
    } else {
      // taken tells whether a control accepted a key; it is logged as K1 or K0 after the control's
      // own key entry.
      bool taken = false;
      ASSERT_TRUE(RouteScriptEvent(ed.graphics, e, &taken));
      if (e.verb == "key") ed.log += taken ? " K1" : " K0";
    }
  }
  EXPECT_EQ(ed.log, c.expected);
  // Every gesture ends idle.
  if (!events.empty() && events.back().verb == "up") {
    EXPECT_EQ(ed.graphics.CaptureIndex(), -1);
  }
}

// Instance names are built from each case name, with every character that is not a letter or digit
// turned into an underscore; the cast to unsigned char keeps isalnum defined for any byte.
INSTANTIATE_TEST_SUITE_P(Table, Routing, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RoutingCase>& info) {
                           std::string n;
                           for (const char* p = info.param.name; *p; ++p) {
                             n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return n;
                         });

// The catcher has an empty rectangle yet still gets keys at points over the unbound backdrop and
// outside the editor; both are taken because it was made with takesKeys true.
TEST(RoutingKeys, KeyCatcherTakesKeysOverTheBackdropAndEmptySpace) {
  ProbeEditor ed;
  ed.Add(IRect{0, 0, 200, 100}, -1);
  ed.graphics.SetKeyCatcher(new ProbeControl(&ed.plugin, &ed.log, 9, IRect{}, -1, true));
  EXPECT_TRUE(ed.graphics.RouteKeyDown(80, 80, 65));
  EXPECT_TRUE(ed.graphics.RouteKeyDown(500, 500, 65));
  EXPECT_EQ(ed.log, " key9 key9");
}

// With one control added, its index 0 is what capture records; release clears capture to -1 and
// resets the last mouse position to -1.
TEST(RoutingState, PressRecordsThePressPointAndReleaseReturnsToIdle) {
  ProbeEditor ed;
  ed.Add(IRect{10, 10, 50, 50}, 0);
  ed.graphics.RouteMouseDown(12, 13, MouseModifiers{true});
  EXPECT_EQ(ed.graphics.CaptureIndex(), 0);
  EXPECT_EQ(ed.graphics.LastMouseX(), 12);
  EXPECT_EQ(ed.graphics.LastMouseY(), 13);
  ed.graphics.RouteMouseUp(12, 13, MouseModifiers{true});
  EXPECT_EQ(ed.graphics.CaptureIndex(), -1);
  EXPECT_EQ(ed.graphics.LastMouseX(), -1);
  // A press on nothing leaves the editor idle.
  ed.graphics.RouteMouseDown(90, 90, MouseModifiers{true});
  EXPECT_EQ(ed.graphics.CaptureIndex(), -1);
}

}  // namespace
