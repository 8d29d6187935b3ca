// The editor window of both Windows modules in a host of our own, under
// Wine: what it shows against the portable editor drawn off-screen, what the
// host hears when it is played, and that it opens and closes cleanly.
//
// Input is posted as window messages (WM_LBUTTONDOWN, WM_MOUSEMOVE,
// WM_MOUSEWHEEL ...), the messages the system makes from a user's mouse, so
// every step is deterministic under Xvfb. RealInputReachesTheEditor shows
// that SendInput, the path of a real mouse, arrives at the same procedure.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/graphics/IGraphics.h"
#include "tests/editorwin/win/EditorSession.h"

using namespace edhost;

namespace {

constexpr char kClassName[] = "IFxWndClass";

bool ClassRegistered(HMODULE module) {
  WNDCLASSA wc;
  return GetClassInfoA(module, kClassName, &wc) != 0;
}

// Counts what reaches the editor window's procedure, by subclassing it.
class WindowSpy {
 public:
  explicit WindowSpy(HWND hwnd) : hwnd_(hwnd) {
    SetPropA(hwnd_, "TorvaSpy", this);
    old_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
  }
  ~WindowSpy() {
    if (IsWindow(hwnd_)) {
      SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old_));
      RemovePropA(hwnd_, "TorvaSpy");
    }
  }
  int timers = 0;
  int paints = 0;
  // Pumps until the editor's timer has fired `ticks` more times.
  bool WaitTicks(int ticks) {
    const int target = timers + ticks;
    for (int i = 0; i < 400 && timers < target; ++i) Pump(2);
    return timers >= target;
  }

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = static_cast<WindowSpy*>(GetPropA(h, "TorvaSpy"));
    if (m == WM_TIMER && w == 2) ++self->timers;
    if (m == WM_PAINT) ++self->paints;
    return CallWindowProcA(self->old_, h, m, w, l);
  }
  HWND hwnd_;
  WNDPROC old_ = nullptr;
};

std::string Describe(const Pixels& window, const Pixels& twin) {
  std::string where;
  const int n = CountDifferences(window, twin, &where);
  return std::to_string(n) + " pixels differ; " + where;
}

void ExpectSameScreen(HWND editor, OfflineTwin& twin, const char* step) {
  const Pixels window = CaptureWindow(editor);
  const Pixels reference = twin.Snapshot();
  const bool same = window == reference;
  EXPECT_TRUE(same) << step << ": " << Describe(window, reference);
  if (!same) {
    WriteBmp(window, std::string("editor-window-") + step + ".bmp");
    WriteBmp(reference, std::string("editor-twin-") + step + ".bmp");
  }
}

void ExpectSameValues(EditorSession& s, OfflineTwin& twin, const char* step) {
  for (int i = 0; i < kNumParams; ++i) {
    EXPECT_NEAR(s.Value(i), twin.Normalized(i), 1e-6) << step << ", parameter " << i;
  }
}

class EditorWindow : public ::testing::TestWithParam<ModuleKind> {
 protected:
  void SetUp() override {
    FreshUserSettings();
    session = EditorSession::Create(GetParam());
    ASSERT_TRUE(session->Ok());
  }
  HWND OpenIn(HostWindow& host) {
    HWND editor = session->Open(host.Handle());
    Pump(120);  // the first tick paints everything
    return editor;
  }
  std::unique_ptr<EditorSession> session;
};

TEST_P(EditorWindow, AnnouncesItsSizeAndOpensAChildOfTheHostWindow) {
  int w = 0, h = 0;
  ASSERT_TRUE(session->EditorSize(&w, &h));
  EXPECT_EQ(w, kEditorWidth);
  EXPECT_EQ(h, kEditorHeight);
  HostWindow host;
  HWND editor = OpenIn(host);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(GetParent(editor), host.Handle());
  RECT r;
  GetClientRect(editor, &r);
  EXPECT_EQ(r.right, kEditorWidth);
  EXPECT_EQ(r.bottom, kEditorHeight);
  EXPECT_TRUE(ClassRegistered(session->Module()));
  session->Close();
  EXPECT_FALSE(IsWindow(editor));
  EXPECT_FALSE(ClassRegistered(session->Module()));
}

// Whatever size the host gives the editor's window, all of it is painted:
// the editor at the scale that fits, centred, the panel around it; a drag
// keeps its gearing in editor pixels.
TEST_P(EditorWindow, AWindowOfAnySizeIsPaintedWholeAndKeepsTheGearing) {
  HostWindow host(1000, 800);
  OfflineTwin twin;
  HWND editor = OpenIn(host);
  ASSERT_NE(editor, nullptr);
  session->HostResized(editor, 1000, 800);
  Pump(150);
  RECT r;
  GetClientRect(editor, &r);
  EXPECT_EQ(r.right, 1000);
  EXPECT_EQ(r.bottom, 800);
  twin.Editor()->SetWindowSize(1000, 800);
  ExpectSameScreen(editor, twin, "fitted");
  const double s = 1000.0 / kEditorWidth;
  const int top = (800 - static_cast<int>(std::lround(kEditorHeight * s))) / 2;
  const POINT from{static_cast<LONG>(std::lround(400 * s)),
                   static_cast<LONG>(top + std::lround(200 * s))};
  const int travel = static_cast<int>(std::lround(118.75 * s));
  Drag(editor, from, POINT{from.x + travel, from.y}, 5);
  Pump(100);
  EXPECT_NEAR(session->Value(0), travel / s / 237.5, 1e-3);
  for (int i = 0; i < kNumParams; ++i) twin.SetNormalized(i, session->Value(i));
  Pump(100);
  ExpectSameScreen(editor, twin, "fitted-after-drag");
}

// The grip in the corner resizes the editor at its aspect ratio through the
// host's own call; a host that agrees gets the window and the size reported.
TEST_P(EditorWindow, TheGripResizesThroughTheHost) {
  HostWindow host(1100, 700);
  OfflineTwin twin;
  session->resizeAnswer = [](int, int) { return true; };
  HWND editor = OpenIn(host);
  ASSERT_NE(editor, nullptr);
  const POINT grip{kEditorWidth - 4, kEditorHeight - 4};
  Drag(editor, grip, POINT{grip.x + 351, grip.y + 218}, 6);
  Pump(150);
  RECT r;
  GetClientRect(editor, &r);
  EXPECT_EQ(r.right, 1053);
  EXPECT_EQ(r.bottom, 654);
  int w = 0, h = 0;
  ASSERT_TRUE(session->EditorSize(&w, &h));
  EXPECT_EQ(w, 1053);
  EXPECT_EQ(h, 654);
  twin.Editor()->SetEditorZoom(1.5);
  ExpectSameScreen(editor, twin, "grip-one-and-a-half");
  ExpectSameValues(*session, twin, "the grip changes no parameter");
}

// The Windows editor keeps its keyboard rules: a click gives it the focus,
// and keys it does not use go on to the host's window.
TEST_P(EditorWindow, AClickTakesTheKeyboardAndUnusedKeysReachTheHost) {
  HostWindow host;
  HWND editor = OpenIn(host);
  ASSERT_NE(editor, nullptr);
  Click(editor, POINT{300, 200});
  Pump(50);
  EXPECT_EQ(GetFocus(), editor);
  TakeHostKeys();
  PostMessageA(editor, WM_KEYDOWN, VK_F12, 0);
  PostMessageA(editor, WM_KEYDOWN, VK_SPACE, 0);
  Pump(50);
  EXPECT_EQ(TakeHostKeys(), 2);
}

TEST_P(EditorWindow, ShowsWhatThePortableEditorDraws) {
  HostWindow host;
  OfflineTwin twin;
  HWND editor = OpenIn(host);
  ASSERT_NE(editor, nullptr);
  ExpectSameScreen(editor, twin, "defaults");
  session->Close();
  // Values the host set while the editor was closed show on opening.
  const double values[kNumParams] = {0.3, 0.8, 0.1, 0.65, 0.0};
  for (int i = 0; i < kNumParams; ++i) {
    session->SetFromHost(i, values[i]);
    twin.SetNormalized(i, values[i]);
  }
  editor = OpenIn(host);
  ASSERT_NE(editor, nullptr);
  ExpectSameScreen(editor, twin, "host-values");
}

// One gesture on the window and the same routing on the twin.
struct Gesture {
  const char* name;
  enum { DragIt, ClickIt, WheelIt } what;
  POINT from, to;
  int steps;  // drag steps, or wheel delta
  bool control;
  int param;       // parameter the gesture edits, -1 none
  bool bracketed;  // begin / end edit around the changes
};

const Gesture kGestures[] = {
    {"mic-right", Gesture::DragIt, {400, 200}, {495, 210}, 5, false, 0, true},
    {"size-up", Gesture::DragIt, {62, 115}, {62, 85}, 3, false, 1, true},
    {"character-down", Gesture::DragIt, {62, 218}, {62, 248}, 4, false, 2, true},
    {"output-up-fine", Gesture::DragIt, {63, 322}, {63, 292}, 3, true, 3, true},
    {"mic-past-the-end", Gesture::DragIt, {300, 100}, {640, 100}, 8, false, 0, true},
    {"logo-click", Gesture::ClickIt, {60, 24}, {60, 24}, 0, false, 4, true},
    {"mic-wheel", Gesture::WheelIt, {450, 150}, {450, 150}, -240, false, 0, false},
    {"size-wheel-fine", Gesture::WheelIt, {62, 115}, {62, 115}, 360, true, 1, false},
    {"backdrop-wheel", Gesture::WheelIt, {150, 420}, {150, 420}, 120, false, -1, false},
    {"backdrop-drag", Gesture::DragIt, {120, 420}, {170, 380}, 3, false, -1, false},
};

TEST_P(EditorWindow, PlayingReachesTheHostAndTheScreen) {
  HostWindow host;
  OfflineTwin twin;
  HWND editor = OpenIn(host);
  ASSERT_NE(editor, nullptr);
  for (const Gesture& g : kGestures) {
    session->ClearEdits();
    const double before = g.param >= 0 ? session->Value(g.param) : 0.0;
    switch (g.what) {
      case Gesture::DragIt:
        Drag(editor, g.from, g.to, g.steps, g.control ? MK_CONTROL : 0);
        twin.Drag(g.from, g.to, g.steps, g.control);
        break;
      case Gesture::ClickIt:
        Click(editor, g.from);
        twin.Click(g.from);
        break;
      case Gesture::WheelIt:
        Wheel(editor, g.from, g.steps, g.control ? MK_CONTROL : 0);
        twin.Wheel(g.from, g.steps / 120, g.control);
        break;
    }
    session->Idle();
    Pump(100);
    ExpectSameValues(*session, twin, g.name);
    ExpectSameScreen(editor, twin, g.name);
    const std::vector<EditCall> edits = session->Edits();
    if (g.param < 0) {
      EXPECT_TRUE(edits.empty()) << g.name;
      continue;
    }
    EXPECT_NE(session->Value(g.param), before) << g.name << " changed nothing";
    ASSERT_FALSE(edits.empty()) << g.name;
    int performs = 0;
    for (const EditCall& e : edits) {
      EXPECT_EQ(e.index, g.param) << g.name;
      if (e.kind == 'p') ++performs;
    }
    EXPECT_GE(performs, 1) << g.name;
    EXPECT_NEAR(edits[edits.size() - (g.bracketed ? 2 : 1)].value, session->Value(g.param), 1e-6)
        << g.name << ": the last automation value is the host's value";
    if (g.bracketed) {
      EXPECT_EQ(edits.front().kind, 'b') << g.name;
      EXPECT_EQ(edits.back().kind, 'e') << g.name;
    } else {
      for (const EditCall& e : edits)
        EXPECT_EQ(e.kind, 'p') << g.name << ": wheel turns are not bracketed";
    }
  }
  // Spot values from the layout: 95 pixels of mic travel are 0.4 of its
  // range; 30 pixels up on the 75-pixel size knob add 0.2 (the first two
  // gestures, checked on the twin the window matched).
}

TEST_P(EditorWindow, GesturesMoveTheValuesTheLayoutPromises) {
  HostWindow host;
  HWND editor = OpenIn(host);
  ASSERT_NE(editor, nullptr);
  Drag(editor, {400, 200}, {495, 200}, 5);
  Drag(editor, {62, 115}, {62, 85}, 3);
  Click(editor, {60, 24});
  Pump(50);
  EXPECT_NEAR(session->Value(0), 0.4, 1e-6);  // 95 / 237.5
  EXPECT_NEAR(session->Value(1), 0.7, 1e-6);  // 0.5 + 30 / 75 / 2
  EXPECT_NEAR(session->Value(4), 0.0, 1e-6);  // bypassed
  Wheel(editor, {450, 150}, 120);
  Pump(50);
  EXPECT_NEAR(session->Value(0), 0.41, 1e-6);  // one notch, 0.01
}

TEST_P(EditorWindow, AHostChangeShowsOnTheNextTick) {
  HostWindow host;
  OfflineTwin twin;
  HWND editor = OpenIn(host);
  ASSERT_NE(editor, nullptr);
  WindowSpy spy(editor);
  session->SetFromHost(2, 0.9);
  session->SetFromHost(4, 0.0);
  twin.SetNormalized(2, 0.9);
  twin.SetNormalized(4, 0.0);
  ASSERT_TRUE(spy.WaitTicks(1));
  EXPECT_GE(spy.paints, 1);
  ExpectSameScreen(editor, twin, "host-change");
}

TEST_P(EditorWindow, AnIdleEditorPaintsNothing) {
  HostWindow host;
  HWND editor = OpenIn(host);
  ASSERT_NE(editor, nullptr);
  Pump(100);  // the second paint of controls marked by the first values
  WindowSpy spy(editor);
  ASSERT_TRUE(spy.WaitTicks(8));
  EXPECT_EQ(spy.paints, 0);
  RECT r;
  EXPECT_FALSE(GetUpdateRect(editor, &r, FALSE)) << "nothing left invalid";
}

TEST_P(EditorWindow, OpensAndClosesFiftyTimesWithoutLeaks) {
  HostWindow host;
  OfflineTwin twin;
  // One open first: the image cache and fonts are made once per process.
  ASSERT_NE(OpenIn(host), nullptr);
  session->Close();
  ASSERT_TRUE(CountGdiOf(session->Module()));
  const GdiTally before = CurrentGdiTally();
  // On Windows the system's own count is checked too (Wine answers 0).
  const DWORD systemBefore = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  HWND editor = nullptr;
  for (int i = 0; i < 50; ++i) {
    editor = session->Open(host.Handle());
    ASSERT_NE(editor, nullptr) << "open " << i;
    Pump(i % 10 == 0 ? 60 : 5);
    session->Idle();
    session->Close();
    ASSERT_FALSE(IsWindow(editor));
  }
  EXPECT_FALSE(ClassRegistered(session->Module()));
  EXPECT_EQ(CurrentGdiTally().objects, before.objects);
  EXPECT_EQ(CurrentGdiTally().windowDcs, before.windowDcs);
  EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), systemBefore);
  {
    // A whole instance: its drawing surface is made and freed with it.
    auto other = EditorSession::Create(GetParam());
    ASSERT_TRUE(other->Ok());
    EXPECT_GT(CurrentGdiTally().objects, before.objects) << "the surface is counted";
    ASSERT_NE(other->Open(host.Handle()), nullptr);
    Pump(60);
    other->Close();
  }
  EXPECT_EQ(CurrentGdiTally().objects, before.objects);
  editor = OpenIn(host);
  ASSERT_NE(editor, nullptr);
  ExpectSameScreen(editor, twin, "after-fifty");
}

TEST_P(EditorWindow, TwoInstancesShareTheClassUntilTheLastCloses) {
  auto second = EditorSession::Create(GetParam());
  ASSERT_TRUE(second->Ok());
  HostWindow hostA, hostB;
  HWND a = OpenIn(hostA);
  HWND b = second->Open(hostB.Handle());
  Pump(120);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  session->Close();
  EXPECT_TRUE(ClassRegistered(second->Module())) << "the second window still needs the class";
  OfflineTwin twin;
  second->SetFromHost(0, 0.75);
  twin.SetNormalized(0, 0.75);
  Pump(120);
  ExpectSameScreen(b, twin, "second-instance");
  EXPECT_NEAR(session->Value(0), 0.0, 1e-9) << "instances are separate";
  second->Close();
  EXPECT_FALSE(ClassRegistered(second->Module()));
}

TEST_P(EditorWindow, ClosingTheHostWindowWithTheEditorOpen) {
  auto host = std::make_unique<HostWindow>();
  HWND editor = OpenIn(*host);
  ASSERT_NE(editor, nullptr);
  host->Destroy();  // the editor window goes with it
  Pump(100);
  EXPECT_FALSE(IsWindow(editor));
  // While the window was being destroyed its class could not be given back;
  // the host's close afterwards (or the instance's end) does it.
  session->Close();
  EXPECT_FALSE(ClassRegistered(session->Module()));
  HostWindow again;
  OfflineTwin twin;
  editor = OpenIn(again);
  ASSERT_NE(editor, nullptr);
  ExpectSameScreen(editor, twin, "reopened");
}

TEST_P(EditorWindow, RealInputReachesTheEditor) {
  HostWindow host;
  HWND editor = OpenIn(host);
  ASSERT_NE(editor, nullptr);
  POINT logo = {60, 24};
  ClientToScreen(editor, &logo);
  SetCursorPos(logo.x, logo.y);
  Pump(20);
  INPUT in[2] = {};
  in[0].type = in[1].type = INPUT_MOUSE;
  in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ASSERT_EQ(SendInput(2, in, sizeof(INPUT)), 2u);
  Pump(100);
  EXPECT_NEAR(session->Value(4), 0.0, 1e-9) << "a real click on the logo bypasses";
}

INSTANTIATE_TEST_SUITE_P(Modules, EditorWindow,
                         ::testing::Values(ModuleKind::Vst2, ModuleKind::Vst3, ModuleKind::Clap),
                         [](const ::testing::TestParamInfo<ModuleKind>& info) {
                           return ModuleKindName(info.param);
                         });

}  // namespace
