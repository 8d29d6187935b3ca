// Every Linux module's editor in a host window of our own on a private X
// server: what the window shows against the off-screen editor, real input
// through XTest, repeated and parallel opening, and an idle editor that
// leaves the screen alone.
#include <X11/keysym.h>
#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>

#include "effect/TorvaIdentity.h"
#include "tests/common/x11/ClapEditorHost.h"
#include "tests/common/x11/GtkHostStandIn.h"
#include "tests/common/x11/Lv2EditorHost.h"
#include "tests/common/x11/X11TestHost.h"

namespace {

enum class Format { Vst2, Vst3, Clap, Lv2 };

const char* FormatName(Format f) {
  switch (f) {
    case Format::Vst2: return "Vst2";
    case Format::Vst3: return "Vst3";
    case Format::Clap: return "Clap";
    case Format::Lv2: break;
  }
  return "Lv2";
}

void PrintTo(Format f, std::ostream* os) { *os << FormatName(f); }

// Control list positions of the effect's editor.
enum ControlIndex { kBypassSwitch = 1, kMic = 2, kSize = 3, kCharacter = 4, kOutput = 5 };
// Parameter indices.
enum ParamIndex { kParamMic = 0, kParamSize, kParamCharacter, kParamOutput, kParamBypass };

int OpenDescriptors() {
  int n = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir)) ++n;
    closedir(dir);
  }
  return n;
}

// Waits (without pumping: something else drives the editor) until `done`
// holds or about ten seconds have passed; a cold first paint decodes every
// image first.
template <class Predicate>
bool WaitUntil(Predicate done) {
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

double MsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

struct Point {
  int x, y;
};

class EditorWindowTest : public ::testing::TestWithParam<Format> {
 protected:
  void SetUp() override {
    // Each test starts with no user settings and keeps what it writes.
    char folder[] = "/tmp/torva-x11-settings-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    settings = folder;
    setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
    ASSERT_TRUE(display.Ok()) << "no private X server (is Xvfb installed?)";
    parent = display.CreateHostWindow(kEditorWidth, kEditorHeight);
  }
  void TearDown() override {
    host.reset();
    if (display.Ok() && parent) display.DestroyWindow(parent);
    std::error_code error;
    std::filesystem::remove_all(settings, error);
  }

  std::unique_ptr<EditorHost> NewHost(RunLoopFrame* f) {
    switch (GetParam()) {
      case Format::Vst2: return MakeVst2Host();
      case Format::Vst3: return MakeVst3Host(f);
      case Format::Clap: return std::make_unique<ClapEditorHost>();
      case Format::Lv2: break;
    }
    return std::make_unique<Lv2EditorHost>();
  }
  // Opens the editor into `into` and lets the first redraw happen.
  XWindow OpenEditor(EditorHost& h, XWindow into) {
    EXPECT_TRUE(h.Open(into));
    PumpFor(h, display, 150);
    const std::vector<XWindow> children = display.Children(into);
    return children.size() == 1 ? children[0] : 0;
  }
  std::array<double, kNumEffectParams> HostValues(EditorHost& h) {
    std::array<double, kNumEffectParams> v{};
    for (int i = 0; i < kNumEffectParams; ++i) v[i] = h.Param(i);
    return v;
  }
  Point Centre(int control) {
    int l, t, r, b;
    reference.ControlRect(control, &l, &t, &r, &b);
    return {(l + r) / 2, (t + b) / 2};
  }
  // What the window shows must equal the off-screen editor at the values
  // the host sees.
  void ExpectShowsHostValues(EditorHost& h, XWindow editor, const char* when) {
    const std::vector<uint8_t> shown = display.ReadPixels(editor, kEditorWidth, kEditorHeight);
    const std::vector<uint8_t> expected = reference.Pixels(HostValues(h));
    EXPECT_EQ(CountDifferences(shown, expected), 0) << h.Name() << ", " << when;
  }
  void Drag(EditorHost& h, XWindow editor, Point from, Point to) {
    display.MovePointer(editor, from.x, from.y);
    display.Button(1, true);
    PumpFor(h, display, 20);
    const int steps = 8;
    for (int i = 1; i <= steps; ++i) {
      display.MovePointer(editor, from.x + (to.x - from.x) * i / steps,
                          from.y + (to.y - from.y) * i / steps);
      PumpFor(h, display, 10);
    }
    display.Button(1, false);
    PumpFor(h, display, 20);
  }

  std::string settings;
  HostDisplay display;
  ReferenceEditor reference;
  RunLoopFrame frame;
  XWindow parent = 0;
  std::unique_ptr<EditorHost> host;
};

TEST_P(EditorWindowTest, AnnouncedEditorOpensEqualToTheOffscreenSnapshot) {
  host = NewHost(&frame);
  ASSERT_TRUE(host->AnnouncesEditor());
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(host->Open(parent));
  const double openMs = MsSince(start);
  const std::vector<uint8_t> expected = reference.Pixels(reference.Defaults());
  std::vector<XWindow> children = display.Children(parent);
  ASSERT_EQ(children.size(), 1u);
  long version = -1, flags = -1;
  ASSERT_TRUE(display.XEmbedInfo(children[0], &version, &flags)) << "an XEmbed client";
  EXPECT_EQ(version, 0);
  EXPECT_EQ(flags, 1) << "mapped";
  EXPECT_EQ(display.WindowName(children[0]), "TORVA") << "named after the effect";
  // Pump until the first redraw check has painted the window.
  double paintedMs = -1.0;
  for (int i = 0; i < 100 && paintedMs < 0; ++i) {
    host->Pump();
    if (CountDifferences(display.ReadPixels(children[0], kEditorWidth, kEditorHeight), expected) ==
        0) {
      paintedMs = MsSince(start);
    }
  }
  EXPECT_GE(paintedMs, 0.0) << host->Name() << ": the window never showed the snapshot";
  std::printf("[ measure ] %s editor: open %.2f ms, open to first full paint %.2f ms\n",
              host->Name(), openMs, paintedMs);
  if (GetParam() == Format::Vst3) {
    EXPECT_EQ(frame.LastInterval(), 40u) << "the redraw timer runs at 25 frames per second";
    EXPECT_EQ(frame.NumHandlers(), 1);
    EXPECT_EQ(frame.NumTimers(), 1);
  }
  host->Close();
  EXPECT_TRUE(display.Children(parent).empty());
  if (GetParam() == Format::Vst3) {
    EXPECT_EQ(frame.NumHandlers(), 0);
    EXPECT_EQ(frame.NumTimers(), 0);
    EXPECT_EQ(frame.Held(), 0) << "the view keeps no reference on the host's run loop";
  }
}

TEST_P(EditorWindowTest, PlayMovesTheHostsValuesAndThePixels) {
  host = NewHost(&frame);
  const XWindow editor = OpenEditor(*host, parent);
  ASSERT_NE(editor, 0u);
  ExpectShowsHostValues(*host, editor, "opened");

  // The microphone follows a horizontal drag to the right.
  const Point mic = Centre(kMic);
  Drag(*host, editor, mic, {mic.x + 120, mic.y});
  EXPECT_GT(host->Param(kParamMic), 0.2);
  PumpFor(*host, display, 100);
  ExpectShowsHostValues(*host, editor, "after the microphone drag");

  // A knob follows a vertical drag.
  const Point size = Centre(kSize);
  const double sizeBefore = host->Param(kParamSize);
  Drag(*host, editor, size, {size.x, size.y - 40});
  EXPECT_NE(host->Param(kParamSize), sizeBefore);

  // The logo switches the cabinet off.
  ASSERT_EQ(host->Param(kParamBypass), 1.0);
  display.Click(editor, Centre(kBypassSwitch).x, Centre(kBypassSwitch).y);
  PumpFor(*host, display, 30);
  EXPECT_EQ(host->Param(kParamBypass), 0.0);

  // Three wheel steps on the output knob.
  const double outputBefore = host->Param(kParamOutput);
  display.MovePointer(editor, Centre(kOutput).x, Centre(kOutput).y);
  for (int i = 0; i < 3; ++i) {
    display.Button(4, true);
    display.Button(4, false);
  }
  PumpFor(*host, display, 30);
  EXPECT_NE(host->Param(kParamOutput), outputBefore);

  PumpFor(*host, display, 100);
  ExpectShowsHostValues(*host, editor, "after drags, a click and the wheel");

  // A double click puts the size knob back to its default.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));  // no double click with the drag
  display.Click(editor, size.x, size.y);
  display.Click(editor, size.x, size.y);
  PumpFor(*host, display, 100);
  EXPECT_EQ(host->Param(kParamSize), reference.Defaults()[kParamSize]);
  ExpectShowsHostValues(*host, editor, "after the double click");
}

// A 200 % desktop publishes Xft.dpi 192: the editor opens at twice the size,
// shows exactly what the off-screen editor draws at scale 2, and a drag is
// geared in editor pixels (240 screen pixels are 120 editor pixels).
TEST_P(EditorWindowTest, AtXftDpi192TheWindowIsTheScaleTwoSnapshotAndDragsKeepTheirGearing) {
  struct Resources {
    HostDisplay& d;
    ~Resources() { d.SetResources(nullptr); }
  } restore{display};
  display.SetResources("Xft.antialias:\t1\nXft.dpi:\t192\n");
  const XWindow big = display.CreateHostWindow(2 * kEditorWidth, 2 * kEditorHeight);
  host = NewHost(&frame);
  const XWindow editor = OpenEditor(*host, big);
  ASSERT_NE(editor, 0u);
  int w = 0, h = 0;
  display.WindowSize(editor, &w, &h);
  EXPECT_EQ(w, 2 * kEditorWidth);
  EXPECT_EQ(h, 2 * kEditorHeight);
  reference.SetScale(2.0);
  const auto pixels = [&] {
    return display.ReadPixels(editor, 2 * kEditorWidth, 2 * kEditorHeight);
  };
  EXPECT_EQ(CountDifferences(pixels(), reference.Pixels(HostValues(*host))), 0) << host->Name();

  const Point mic = Centre(kMic);
  Drag(*host, editor, {2 * mic.x, 2 * mic.y}, {2 * mic.x + 240, 2 * mic.y});
  EXPECT_NEAR(host->Param(kParamMic), 120.0 / 237.5, 0.006) << host->Name();
  PumpFor(*host, display, 100);
  EXPECT_EQ(CountDifferences(pixels(), reference.Pixels(HostValues(*host))), 0)
      << host->Name() << ", after the drag";
  host->Close();
  display.DestroyWindow(big);
}

// The keyboard stays with the host: a click in the editor moves no focus and
// asks the embedder for none, and keys typed over it (over a knob too)
// reach the host's window as typed, the way a GTK or Qt host reads them.
TEST_P(EditorWindowTest, TheKeyboardStaysWithTheHost) {
  host = NewHost(&frame);
  const XWindow editor = OpenEditor(*host, parent);
  ASSERT_NE(editor, 0u);
  ASSERT_EQ(display.FocusWindow(), parent);
  display.TakeFocusRequests(parent);
  const Point size = Centre(kSize);
  display.Click(editor, size.x, size.y);
  PumpFor(*host, display, 30);
  EXPECT_EQ(display.FocusWindow(), parent) << host->Name();
  EXPECT_EQ(display.TakeFocusRequests(parent), 0) << host->Name();
  display.MovePointer(editor, size.x, size.y);
  display.TakeTypedKeys(parent);
  display.Key(XK_space);
  display.Key(XK_a);
  display.Key(XK_F12);
  PumpFor(*host, display, 50);
  int sent = -1;
  EXPECT_EQ(display.TakeTypedKeys(parent, &sent), 3) << host->Name();
  EXPECT_EQ(sent, 0) << host->Name() << ": nothing re-sent";
}

// Whatever size the host makes the window the editor is in, all of it is
// painted: the editor at the scale that fits, centred, the panel around it;
// a drag keeps its gearing in editor pixels.
TEST_P(EditorWindowTest, AWindowOfAnySizeIsPaintedWholeAndKeepsTheGearing) {
  host = NewHost(&frame);
  const XWindow editor = OpenEditor(*host, parent);
  ASSERT_NE(editor, 0u);
  const int w = 1000, h = 800;
  display.ResizeWindow(parent, w, h);
  host->HostResized(w, h);
  PumpFor(*host, display, 200);
  int ew = 0, eh = 0;
  display.WindowSize(editor, &ew, &eh);
  EXPECT_EQ(ew, w) << host->Name();
  EXPECT_EQ(eh, h) << host->Name();
  reference.SetWindowSize(w, h);
  EXPECT_EQ(CountDifferences(display.ReadPixels(editor, w, h), reference.Pixels(HostValues(*host))),
            0)
      << host->Name();

  // 1000 / 702 screen pixels per editor pixel, the editor 89 pixels down.
  const double s = 1000.0 / kEditorWidth;
  const int top = (h - static_cast<int>(std::lround(kEditorHeight * s))) / 2;
  const Point mic = Centre(kMic);
  const Point from{static_cast<int>(std::lround(mic.x * s)),
                   top + static_cast<int>(std::lround(mic.y * s))};
  const int travel = static_cast<int>(std::lround(118.75 * s));
  Drag(*host, editor, from, {from.x + travel, from.y});
  EXPECT_NEAR(host->Param(kParamMic), travel / s / 237.5, 1e-3) << host->Name();
  PumpFor(*host, display, 100);
  EXPECT_EQ(CountDifferences(display.ReadPixels(editor, w, h), reference.Pixels(HostValues(*host))),
            0)
      << host->Name() << ", after the drag";
}

// Some hosts size their window after the editor's with a margin of their
// own (Ardour's VST2 frame is 6 pixels taller than the editor): an editor
// that fills its window must not chase such a host without end, and settles
// at the size it asks for.
TEST_P(EditorWindowTest, AHostWindowThatFollowsTheEditorWithAMarginSettles) {
  host = NewHost(&frame);
  const XWindow editor = OpenEditor(*host, parent);
  ASSERT_NE(editor, 0u);
  int w = 0, h = 0;
  for (int round = 0; round < 20; ++round) {
    display.WindowSize(editor, &w, &h);
    display.ResizeWindow(parent, w, h + 6);
    PumpFor(*host, display, 30);
  }
  display.WindowSize(editor, &w, &h);
  EXPECT_EQ(w, kEditorWidth) << host->Name();
  EXPECT_EQ(h, kEditorHeight) << host->Name();
  int pw = 0, ph = 0;
  display.WindowSize(parent, &pw, &ph);
  EXPECT_EQ(ph, kEditorHeight + 6) << host->Name();
  ExpectShowsHostValues(*host, editor, "settled");
}

// The grip in the corner resizes the editor at its aspect ratio through the
// host's own call; the host's window and the editor's follow, and the next
// editor opens at that size.
TEST_P(EditorWindowTest, TheGripResizesThroughTheHostAndTheNextEditorOpensThere) {
  host = NewHost(&frame);
  host->resizeRequest = [&](int w, int h) {
    display.ResizeWindow(parent, w, h);
    return true;
  };
  const XWindow editor = OpenEditor(*host, parent);
  ASSERT_NE(editor, 0u);
  // One and a half times: 351 x 218 further.
  const Point grip{kEditorWidth - 4, kEditorHeight - 4};
  Drag(*host, editor, grip, {grip.x + 351, grip.y + 218});
  PumpFor(*host, display, 200);
  const int w = 1053, h = 654;
  int ew = 0, eh = 0, pw = 0, ph = 0, rw = 0, rh = 0;
  display.WindowSize(editor, &ew, &eh);
  display.WindowSize(parent, &pw, &ph);
  EXPECT_EQ(ew, w) << host->Name();
  EXPECT_EQ(eh, h) << host->Name();
  EXPECT_EQ(pw, w) << host->Name();
  EXPECT_EQ(ph, h) << host->Name();
  ASSERT_TRUE(host->ReportedSize(&rw, &rh)) << host->Name();
  EXPECT_EQ(rw, w) << host->Name();
  EXPECT_EQ(rh, h) << host->Name();
  reference.SetWindowSize(w, h);
  EXPECT_EQ(CountDifferences(display.ReadPixels(editor, w, h), reference.Pixels(HostValues(*host))),
            0)
      << host->Name();
  for (int i = 0; i < kNumEffectParams; ++i) {
    EXPECT_EQ(host->Param(i), reference.Defaults()[i]) << "the grip changes no parameter";
  }

  // A new instance's editor opens at the size chosen last.
  host->Close();
  host.reset();
  RunLoopFrame secondFrame;
  host = NewHost(&secondFrame);
  const XWindow second = OpenEditor(*host, parent);
  ASSERT_NE(second, 0u);
  display.WindowSize(second, &ew, &eh);
  EXPECT_EQ(ew, w) << host->Name();
  EXPECT_EQ(eh, h) << host->Name();
  ASSERT_TRUE(host->ReportedSize(&rw, &rh)) << host->Name();
  EXPECT_EQ(rw, w) << host->Name();
  host->Close();
  host.reset();
}

TEST_P(EditorWindowTest, ReopenedFiftyTimesAndTwoAtOnceLeaveNothingBehind) {
  host = NewHost(&frame);
  ASSERT_TRUE(host->AnnouncesEditor());
  const int clients = display.ClientCount();
  const int descriptors = OpenDescriptors();
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(host->Open(parent)) << "opening " << i;
    host->Pump();
    host->Close();
  }
  EXPECT_TRUE(display.Children(parent).empty());
  EXPECT_EQ(display.ClientCount(), clients) << "every editor's connection is closed";
  EXPECT_EQ(OpenDescriptors(), descriptors);

  // Two instances, each with its editor in a window of its own.
  RunLoopFrame secondFrame;
  std::unique_ptr<EditorHost> second = NewHost(&secondFrame);
  const XWindow secondParent = display.CreateHostWindow(kEditorWidth, kEditorHeight, 0, 520);
  const XWindow first = OpenEditor(*host, parent);
  const XWindow other = OpenEditor(*second, secondParent);
  ASSERT_NE(first, 0u);
  ASSERT_NE(other, 0u);
  EXPECT_EQ(display.ClientCount(), clients + 2);
  display.Click(other, Centre(kBypassSwitch).x, Centre(kBypassSwitch).y);
  PumpFor(*second, display, 80);
  PumpFor(*host, display, 80);
  EXPECT_EQ(second->Param(kParamBypass), 0.0);
  EXPECT_EQ(host->Param(kParamBypass), 1.0) << "input reaches only the editor under the mouse";
  ExpectShowsHostValues(*host, first, "first of two");
  ExpectShowsHostValues(*second, other, "second of two");
  host->Close();
  // The second editor lives on alone.
  display.Click(other, Centre(kBypassSwitch).x, Centre(kBypassSwitch).y);
  PumpFor(*second, display, 80);
  EXPECT_EQ(second->Param(kParamBypass), 1.0);
  ExpectShowsHostValues(*second, other, "after the first closed");
  second->Close();
  second.reset();
  display.DestroyWindow(secondParent);
  EXPECT_EQ(display.ClientCount(), clients);
}

// Opening a saved session: the host restores the state, opens the editor,
// and may restore the same state again with the editor open. None of it
// is a change by the user: the plug-in tells the host nothing (no
// automation or edits, no values to read again, no flush, no port
// writes), and the editor shows the restored values.
TEST_P(EditorWindowTest, RestoringAStateAndOpeningTheEditorTellTheHostNothing) {
  host = NewHost(&frame);
  const std::array<double, kNumEffectParams> saved = {0.3, 0.8, 0.1, 0.6, 0.0};
  host->RestoreState(saved);
  const XWindow editor = OpenEditor(*host, parent);
  ASSERT_NE(editor, 0u);
  host->RestoreState(saved);
  PumpFor(*host, display, 150);
  EXPECT_EQ(host->Notices(), 0) << host->Name();
  for (int i = 0; i < kNumEffectParams; ++i) {
    EXPECT_NEAR(host->Param(i), saved[i], 1e-6) << host->Name() << " " << i;
  }
  ExpectShowsHostValues(*host, editor, "after the restore");
  // A change by the user is told.
  const Point size = Centre(kSize);
  Drag(*host, editor, size, {size.x, size.y - 30});
  PumpFor(*host, display, 50);
  EXPECT_GT(host->Notices(), 0) << host->Name();
}

TEST_P(EditorWindowTest, AnIdleEditorPaintsNothing) {
  host = NewHost(&frame);
  const XWindow editor = OpenEditor(*host, parent);
  ASSERT_NE(editor, 0u);
  display.WatchDamage(editor);
  PumpFor(*host, display, 500);
  EXPECT_EQ(display.TakeDamage(), 0) << host->Name() << ": nothing changed, nothing is drawn";
  display.Click(editor, Centre(kBypassSwitch).x, Centre(kBypassSwitch).y);
  PumpFor(*host, display, 100);
  EXPECT_GT(display.TakeDamage(), 0) << "a change is drawn";
}

// A host that destroys its window before closing the editor: every later
// request on the editor's window fails at the server, and none of that may
// reach the process's error handler (whose default ends the process).
TEST_P(EditorWindowTest, AHostWindowGoneBeforeTheCloseIsNoCrash) {
  host = NewHost(&frame);
  ASSERT_NE(OpenEditor(*host, parent), 0u);
  display.DestroyWindow(parent);
  parent = 0;
  PumpFor(*host, display, 100);
  host->Close();
  // The instance opens its editor again into a new window.
  parent = display.CreateHostWindow(kEditorWidth, kEditorHeight);
  const XWindow editor = OpenEditor(*host, parent);
  ASSERT_NE(editor, 0u);
  ExpectShowsHostValues(*host, editor, "reopened in a new host window");
}

TEST_P(EditorWindowTest, WithoutADisplayOrParentOpeningFailsCleanly) {
  host = NewHost(&frame);
  ASSERT_TRUE(host->AnnouncesEditor());
  const std::string saved = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  setenv("DISPLAY", ":4095", 1);  // no server there
  EXPECT_FALSE(host->Open(parent));
  setenv("DISPLAY", saved.c_str(), 1);
  EXPECT_TRUE(display.Children(parent).empty());
  // A parent id that names no window on the display.
  EXPECT_FALSE(host->Open(0x3FFFFFFF));
  // The instance is unharmed and opens once a display is there.
  const XWindow editor = OpenEditor(*host, parent);
  ASSERT_NE(editor, 0u);
  ExpectShowsHostValues(*host, editor, "opened after a failed open");
}

INSTANTIATE_TEST_SUITE_P(LinuxModules, EditorWindowTest,
                         ::testing::Values(Format::Vst2, Format::Vst3, Format::Clap, Format::Lv2),
                         [](const ::testing::TestParamInfo<Format>& info) {
                           return std::string(FormatName(info.param));
                         });

// ---- What only one format has ----

class Vst2EditorTest : public EditorWindowTest {};

// A host that never sends effEditIdle still gets a live editor: a stand-in
// driver takes over once the host has let the grace time pass, and the host's
// first effEditIdle ends it.
TEST_P(Vst2EditorTest, AHostThatNeverIdlesStillSeesAndPlaysTheEditor) {
  host = NewHost(&frame);
  ASSERT_TRUE(host->Open(parent));
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  const std::vector<XWindow> children = display.Children(parent);
  ASSERT_EQ(children.size(), 1u);
  display.Click(children[0], Centre(kBypassSwitch).x, Centre(kBypassSwitch).y);
  EXPECT_TRUE(WaitUntil([&] { return host->Param(kParamBypass) == 0.0; }));
  const std::vector<uint8_t> expected = reference.Pixels(HostValues(*host));
  EXPECT_TRUE(WaitUntil([&] {
    return CountDifferences(display.ReadPixels(children[0], kEditorWidth, kEditorHeight),
                            expected) == 0;
  })) << "the stand-in driver paints";
  host->Pump();  // the host starts idling: it drives from now on
  display.Click(children[0], Centre(kBypassSwitch).x, Centre(kBypassSwitch).y);
  PumpFor(*host, display, 100);
  EXPECT_EQ(host->Param(kParamBypass), 1.0);
  ExpectShowsHostValues(*host, children[0], "driven by effEditIdle");
  host->Close();
  EXPECT_TRUE(display.Children(parent).empty());
}

INSTANTIATE_TEST_SUITE_P(LinuxModules, Vst2EditorTest, ::testing::Values(Format::Vst2),
                         [](const ::testing::TestParamInfo<Format>&) {
                           return std::string("Vst2");
                         });

class Vst3EditorTest : public EditorWindowTest {};

// The editor needs the host's run loop: without one nothing is opened.
TEST_P(Vst3EditorTest, AttachedWithoutARunLoopOpensNoWindow) {
  host = NewHost(&frame);
  frame.offerRunLoop = false;
  EXPECT_FALSE(host->Open(parent));
  EXPECT_TRUE(display.Children(parent).empty());
  EXPECT_EQ(frame.Held(), 0);
  frame.offerRunLoop = true;
  const XWindow editor = OpenEditor(*host, parent);
  ASSERT_NE(editor, 0u);
  ExpectShowsHostValues(*host, editor, "with a run loop");
}

INSTANTIATE_TEST_SUITE_P(LinuxModules, Vst3EditorTest, ::testing::Values(Format::Vst3),
                         [](const ::testing::TestParamInfo<Format>&) {
                           return std::string("Vst3");
                         });

class ClapEditorTest : public EditorWindowTest {
 protected:
  ClapEditorHost& Clap() { return static_cast<ClapEditorHost&>(*host); }
  // The events of one parameter, as type letters: b(egin) v(alue) e(nd).
  static std::string Kinds(const std::vector<claphost::OutEvent>& events, clap_id param) {
    std::string kinds;
    for (const claphost::OutEvent& e : events) {
      if (e.param != param) continue;
      kinds += e.type == clap::kEventParamGestureBegin ? 'b'
               : e.type == clap::kEventParamGestureEnd ? 'e'
                                                       : 'v';
    }
    return kinds;
  }
};

// Not processing: the editor asks for a flush, and the flush carries the
// gesture and its values; the last value is the host's new value.
TEST_P(ClapEditorTest, EditorGesturesReachTheHostAsOutputEvents) {
  host = NewHost(&frame);
  const XWindow editor = OpenEditor(*host, parent);
  ASSERT_NE(editor, 0u);
  const Point size = Centre(kSize);
  Drag(*host, editor, size, {size.x, size.y - 40});
  PumpFor(*host, display, 50);
  EXPECT_GT(Clap().Host().flushRequests, 0);
  const std::string kinds = Kinds(Clap().events, kParamSize);
  ASSERT_GE(kinds.size(), 3u);
  EXPECT_EQ(kinds.front(), 'b');
  EXPECT_EQ(kinds.back(), 'e');
  EXPECT_EQ(kinds.find_first_not_of('v', 1), kinds.size() - 1) << kinds;
  double last = -1.0;
  for (const claphost::OutEvent& e : Clap().events) {
    if (e.type == clap::kEventParamValue) last = e.value;
  }
  EXPECT_EQ(last, Clap().Instance().Value(kParamSize));
  EXPECT_NE(last, 5.0);
  // The logo is a click: a gesture of one value.
  Clap().events.clear();
  display.Click(editor, Centre(kBypassSwitch).x, Centre(kBypassSwitch).y);
  PumpFor(*host, display, 50);
  EXPECT_EQ(Kinds(Clap().events, kParamBypass), "bve");
}

// While the host runs blocks: no flush is requested and no values are to
// be read again; a following block carries the events.
TEST_P(ClapEditorTest, WhileProcessingTheEventsLeaveWithTheNextBlock) {
  host = NewHost(&frame);
  const XWindow editor = OpenEditor(*host, parent);
  ASSERT_NE(editor, 0u);
  claphost::ClapInstance& fx = Clap().Instance();
  ASSERT_TRUE(fx.Activate(44100.0, 64));
  ASSERT_TRUE(fx.Start());
  claphost::AudioBlock block(2, 64, claphost::SampleSize::Single, claphost::Placement::Separate);
  claphost::OutputEvents out;
  ASSERT_EQ(fx.Process(block, 64, nullptr, &out), clap::kProcessContinue);
  const int requests = Clap().Host().flushRequests;
  const int rescans = Clap().Host().rescans;
  display.Click(editor, Centre(kBypassSwitch).x, Centre(kBypassSwitch).y);
  for (int i = 0; i < 10; ++i) {
    PumpFor(*host, display, 5);
    ASSERT_EQ(fx.Process(block, 64, nullptr, &out), clap::kProcessContinue);
  }
  EXPECT_EQ(Clap().Host().flushRequests, requests);
  EXPECT_EQ(Clap().Host().rescans, rescans);
  EXPECT_EQ(Kinds(out.events, kParamBypass), "bve");
  for (const claphost::OutEvent& e : out.events) EXPECT_LT(e.time, 64u);
  fx.Stop();
  fx.Deactivate();
}

// A host that runs no blocks and answers no flush until its engine runs
// again: Qtractor with the transport stopped calls neither process nor
// flush, whether it never started the instance or started it and then
// stopped calling process (it never calls stop_processing). An editor drag
// still reaches it at once, as values to read again; the gesture follows
// with the first block once the host runs again.
TEST_P(ClapEditorTest, EditsReachAHostThatRunsNoBlocks) {
  enum class Pattern { ActivatedNeverStarted, StartedThenBlocksStop };
  for (Pattern pattern : {Pattern::ActivatedNeverStarted, Pattern::StartedThenBlocksStop}) {
    const char* what = pattern == Pattern::ActivatedNeverStarted ? "never started"
                                                                 : "blocks stopped";
    host = NewHost(&frame);
    Clap().flushRequests = ClapEditorHost::FlushRequests::Ignored;
    const XWindow editor = OpenEditor(*host, parent);
    ASSERT_NE(editor, 0u) << what;
    claphost::ClapInstance& fx = Clap().Instance();
    ASSERT_TRUE(fx.Activate(48000.0, 512)) << what;
    claphost::AudioBlock block(2, 512, claphost::SampleSize::Single, claphost::Placement::Separate);
    if (pattern == Pattern::StartedThenBlocksStop) {
      ASSERT_TRUE(fx.Start());
      for (int i = 0; i < 3; ++i) ASSERT_EQ(fx.Process(block, 512), clap::kProcessContinue);
      // Longer than any pause between blocks of a host that runs.
      PumpFor(*host, display, 400);
    }
    const int rescans = Clap().Host().rescans;
    const Point size = Centre(kSize);
    Drag(*host, editor, size, {size.x, size.y - 40});
    PumpFor(*host, display, 50);
    EXPECT_GT(Clap().Host().rescans, rescans) << what;
    EXPECT_EQ(Clap().Host().lastRescanFlags, clap::kParamRescanValues) << what;
    EXPECT_TRUE(Clap().events.empty()) << what << ": the host flushed nothing";
    const double shown = fx.Value(kParamSize);
    EXPECT_NE(shown, 5.0) << what << ": the value the host reads is the editor's";

    if (pattern == Pattern::ActivatedNeverStarted) {
      ASSERT_TRUE(fx.Start());
    }
    claphost::OutputEvents out;
    ASSERT_EQ(fx.Process(block, 512, nullptr, &out), clap::kProcessContinue);
    const std::string kinds = Kinds(out.events, kParamSize);
    ASSERT_GE(kinds.size(), 3u) << what;
    EXPECT_EQ(kinds.front(), 'b') << what;
    EXPECT_EQ(kinds.back(), 'e') << what;
    EXPECT_EQ(out.events[out.events.size() - 2].value, shown) << what;
    fx.Stop();
    fx.Deactivate();
    host.reset();
  }
}

// A host change through flush shows in the window by the next redraw.
TEST_P(ClapEditorTest, HostChangesReachTheEditor) {
  host = NewHost(&frame);
  const XWindow editor = OpenEditor(*host, parent);
  ASSERT_NE(editor, 0u);
  host->SetParam(kParamCharacter, 0.9);
  host->SetParam(kParamBypass, 0.0);
  PumpFor(*host, display, 120);
  ExpectShowsHostValues(*host, editor, "after the host's changes");
}

// Timers and the descriptor are registered only while the window is shown;
// hide, show and destroy in any order leave nothing behind.
TEST_P(ClapEditorTest, ShowHideAndDestroyInAnyOrderLeaveNothingBehind) {
  host = NewHost(&frame);
  claphost::TestHost& h = Clap().Host();
  const int clients = display.ClientCount();
  const int descriptors = OpenDescriptors();
  ASSERT_TRUE(host->Open(parent));
  EXPECT_EQ(h.timers.size(), 1u);
  EXPECT_EQ(h.timers.begin()->second, 40u) << "25 redraws a second";
  EXPECT_EQ(h.fds.size(), 1u);
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(Clap().Hide());
    EXPECT_TRUE(h.timers.empty());
    EXPECT_TRUE(h.fds.empty());
    EXPECT_TRUE(display.Children(parent).empty());
    EXPECT_TRUE(Clap().Hide()) << "hidden twice";
    ASSERT_TRUE(Clap().Show());
    EXPECT_TRUE(Clap().Show()) << "shown twice";
    EXPECT_EQ(h.timers.size(), 1u);
    EXPECT_EQ(display.Children(parent).size(), 1u);
    PumpFor(*host, display, 20);
  }
  host->Close();  // destroyed while shown
  EXPECT_TRUE(h.timers.empty());
  EXPECT_TRUE(h.fds.empty());
  ASSERT_TRUE(host->Open(parent));
  ASSERT_TRUE(Clap().Hide());
  host->Close();  // destroyed while hidden
  host = NewHost(&frame);
  ASSERT_TRUE(host->Open(parent));
  Clap().DestroyPlugin();  // the plug-in's destroy with the editor still shown
  EXPECT_TRUE(Clap().Host().timers.empty()) << "destroy releases the editor's timer";
  EXPECT_TRUE(Clap().Host().fds.empty());
  display.Sync();
  EXPECT_EQ(display.ClientCount(), clients);
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

// A host without timer-support could never redraw the editor: create
// refuses. With timers but no descriptor support the timer alone drives it.
TEST_P(ClapEditorTest, TheHostsTimerIsNeededTheDescriptorIsNot) {
  ClapEditorHost noDrivers(claphost::kOfferParams | claphost::kOfferThreadCheck);
  const clap_plugin_gui* gui = noDrivers.Instance().Gui();
  ASSERT_NE(gui, nullptr);
  EXPECT_FALSE(gui->create(noDrivers.Instance().Plugin(), "x11", false));
  EXPECT_FALSE(noDrivers.Open(parent));
  EXPECT_TRUE(display.Children(parent).empty());

  ClapEditorHost fdOnly(claphost::kOfferParams | claphost::kOfferFds);
  EXPECT_FALSE(fdOnly.Open(parent));

  host = std::make_unique<ClapEditorHost>(claphost::kOfferParams | claphost::kOfferTimers);
  const XWindow editor = OpenEditor(*host, parent);
  ASSERT_NE(editor, 0u);
  EXPECT_TRUE(Clap().Host().fds.empty());
  display.Click(editor, Centre(kBypassSwitch).x, Centre(kBypassSwitch).y);
  PumpFor(*host, display, 120);
  EXPECT_EQ(host->Param(kParamBypass), 0.0);
  ExpectShowsHostValues(*host, editor, "driven by the timer alone");

  // A host that refuses the timer gets no window either.
  host.reset();
  auto refusing = std::make_unique<ClapEditorHost>();
  refusing->Host().refuseTimers = true;
  EXPECT_FALSE(refusing->Open(parent));
  EXPECT_TRUE(display.Children(parent).empty());
}

INSTANTIATE_TEST_SUITE_P(LinuxModules, ClapEditorTest, ::testing::Values(Format::Clap),
                         [](const ::testing::TestParamInfo<Format>&) {
                           return std::string("Clap");
                         });

class Lv2EditorTest : public EditorWindowTest {
 protected:
  Lv2EditorHost& Lv2() { return static_cast<Lv2EditorHost&>(*host); }
};

// Ports are the UI's only link: a drag writes the dragged control's port
// (plain value, float format) between a grab and a release, and a port event
// moves the editor without being written back.
TEST_P(Lv2EditorTest, EditsLeaveAsPortWritesAndPortEventsMoveTheEditor) {
  host = NewHost(&frame);
  const XWindow editor = OpenEditor(*host, parent);
  ASSERT_NE(editor, 0u);
  EXPECT_EQ(reinterpret_cast<XWindow>(Lv2().Widget()), editor) << "the widget is the window";
  EXPECT_EQ(Lv2().ResizedWidth(), kEditorWidth) << "ui:resize tells the editor's size";
  EXPECT_EQ(Lv2().ResizedHeight(), kEditorHeight);
  EXPECT_EQ(Lv2().LastIdleAnswer(), 0) << "open";
  EXPECT_TRUE(Lv2().TakeWrites().empty()) << "opening writes nothing";

  const Point mic = Centre(kMic);
  Drag(*host, editor, mic, {mic.x + 120, mic.y});
  const std::vector<Lv2EditorHost::PortWrite> writes = Lv2().TakeWrites();
  ASSERT_GE(writes.size(), 2u);
  float last = 0.0f;
  for (const Lv2EditorHost::PortWrite& w : writes) {
    EXPECT_EQ(w.port, Lv2EditorHost::kFirstControlPort + kParamMic);
    EXPECT_EQ(w.size, sizeof(float));
    EXPECT_EQ(w.format, 0u);
    EXPECT_GE(w.value, last) << "a drag to the right only raises the placement";
    last = w.value;
  }
  EXPECT_GT(last, 2.0f);
  EXPECT_LE(last, 10.0f);
  const std::vector<Lv2EditorHost::Touch> touches = Lv2().TakeTouches();
  ASSERT_EQ(touches.size(), 2u);
  EXPECT_EQ(touches[0].port, Lv2EditorHost::kFirstControlPort + kParamMic);
  EXPECT_TRUE(touches[0].grabbed);
  EXPECT_FALSE(touches[1].grabbed);

  host->SetParam(kParamSize, 0.8);
  host->SetParam(kParamBypass, 0.0);
  PumpFor(*host, display, 100);
  EXPECT_TRUE(Lv2().TakeWrites().empty()) << "a port event is not echoed";
  ExpectShowsHostValues(*host, editor, "after port events");
}

// A GTK 3 host counts the size of a window it embeds (its size hints, the
// sizes ui:resize carries) in its own units, at a window scale of 2 units of
// two pixels, and makes the window that many times what it is told. The
// editor at Xft.dpi 192 is 1404 x 872 pixels: a Qt host (no GTK window) and
// a GTK host at scale 1 are told that, a GTK host at scale 2 half of it.
TEST_P(Lv2EditorTest, AGtkHostIsToldSizesInItsOwnUnits) {
  struct Resources {
    HostDisplay& d;
    ~Resources() { d.SetResources(nullptr); }
  } restore{display};
  display.SetResources("Xft.antialias:\t1\nXft.dpi:\t192\n");
  reference.SetScale(2.0);
  struct Case {
    const char* host;
    bool gtk;
    int scale;
    int toldWidth, toldHeight;
  };
  const Case cases[] = {
      {"Qt", false, 1, 2 * kEditorWidth, 2 * kEditorHeight},
      {"GTK at scale 1", true, 1, 2 * kEditorWidth, 2 * kEditorHeight},
      {"GTK at scale 2", true, 2, kEditorWidth, kEditorHeight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    const XWindow socket = display.CreateHostWindow(2 * kEditorWidth, 2 * kEditorHeight);
    std::unique_ptr<GtkHostStandIn> gtk;
    if (c.gtk) gtk = std::make_unique<GtkHostStandIn>(socket, c.scale);
    host = NewHost(&frame);
    const XWindow editor = OpenEditor(*host, socket);
    ASSERT_NE(editor, 0u);
    EXPECT_EQ(Lv2().ResizedWidth(), c.toldWidth) << "ui:resize";
    EXPECT_EQ(Lv2().ResizedHeight(), c.toldHeight);
    int w = 0, h = 0;
    EXPECT_EQ(display.BaseSizeHint(editor, &w, &h), c.gtk) << "size hints only for a toolkit";
    if (c.gtk) {
      EXPECT_EQ(w, c.toldWidth) << "size hints";
      EXPECT_EQ(h, c.toldHeight);
    }
    display.WindowSize(editor, &w, &h);
    EXPECT_EQ(w, 2 * kEditorWidth) << "the window itself in pixels";
    EXPECT_EQ(h, 2 * kEditorHeight);
    if (c.scale == 2) {
      // GTK's socket sizes the window in its units after sizing itself, and
      // may not follow with pixels: the window fills the socket all the same.
      display.ResizeWindow(editor, kEditorWidth, kEditorHeight);
      PumpFor(*host, display, 200);
      display.WindowSize(editor, &w, &h);
      EXPECT_EQ(w, 2 * kEditorWidth) << "after the socket sized it in units";
      EXPECT_EQ(h, 2 * kEditorHeight);
      EXPECT_EQ(
          CountDifferences(display.ReadPixels(editor, w, h), reference.Pixels(HostValues(*host))),
          0);
      // The host's own ui:resize call speaks its units too.
      host->HostResized(600, 373);
      PumpFor(*host, display, 100);
      display.WindowSize(editor, &w, &h);
      EXPECT_EQ(w, 1200) << "resized by the host";
      EXPECT_EQ(h, 746);
    }
    host->Close();
    host.reset();
    gtk.reset();
    display.DestroyWindow(socket);
  }
}

// A host that draws its own interface scaled tells the UI its scale
// (ui:scaleFactor, as Ardour at 200 % does): the editor opens at that scale
// whatever the screen publishes, asks for the size that goes with it, and
// shows the editor drawn at that scale.
TEST_P(Lv2EditorTest, TheHostsScaleFactorSizesTheEditor) {
  struct Case {
    float hostScale;
    int width, height;
  };
  const Case cases[] = {
      {2.0f, 2 * kEditorWidth, 2 * kEditorHeight},
      {1.5f, 1053, 654},
      {0.0f, kEditorWidth, kEditorHeight},  // none told: the screen's (1 here)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hostScale);
    // A host's window before it heard the UI's size, sized on ui:resize.
    const XWindow socket = display.CreateHostWindow(100, 100);
    host = NewHost(&frame);
    host->resizeRequest = [&](int width, int height) {
      display.ResizeWindow(socket, width, height);
      return true;
    };
    Lv2().hostScale = c.hostScale;
    const XWindow editor = OpenEditor(*host, socket);
    ASSERT_NE(editor, 0u);
    EXPECT_EQ(Lv2().ResizedWidth(), c.width) << "ui:resize";
    EXPECT_EQ(Lv2().ResizedHeight(), c.height);
    int w = 0, h = 0;
    display.WindowSize(editor, &w, &h);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    reference.SetWindowSize(c.width, c.height);
    EXPECT_EQ(CountDifferences(display.ReadPixels(editor, c.width, c.height),
                               reference.Pixels(HostValues(*host))),
              0);
    host->Close();
    host.reset();
    display.DestroyWindow(socket);
  }
}

// Port events no host should send leave the editor showing what the effect
// would apply: clamped, rounded or refused values; other formats, sizes and
// ports are ignored.
TEST_P(Lv2EditorTest, BadPortEventsAreClampedOrIgnored) {
  host = NewHost(&frame);
  const XWindow editor = OpenEditor(*host, parent);
  ASSERT_NE(editor, 0u);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const uint32_t first = Lv2EditorHost::kFirstControlPort;
  Lv2().SendPortValue(first + kParamMic, 40.0f);
  Lv2().SendPortValue(first + kParamSize, -2.0f);
  Lv2().SendPortValue(first + kParamCharacter, 7.0f);
  Lv2().SendPortValue(first + kParamCharacter, nan);
  Lv2().SendPortValue(first + kParamOutput, std::numeric_limits<float>::infinity());
  Lv2().SendPortValue(first + kParamBypass, 0.2f);
  Lv2().SendPortValue(0, 3.0f);          // an audio port
  Lv2().SendPortValue(first + 5, 3.0f);  // past the last
  PumpFor(*host, display, 100);
  // mic 10, size 0, character 7 (NaN refused), output 5 (infinity refused),
  // bypass on (a toggle is on above zero).
  const std::array<double, kNumEffectParams> expected = {1.0, 0.0, 0.7, 0.5, 1.0};
  EXPECT_EQ(CountDifferences(display.ReadPixels(editor, kEditorWidth, kEditorHeight),
                             reference.Pixels(expected)),
            0);
  EXPECT_TRUE(Lv2().TakeWrites().empty());
}

// The same values through port events and on torva-snapshot's command line
// (drawn as the window shows it) give the same picture.
TEST_P(Lv2EditorTest, ShowsWhatTorvaSnapshotDrawsAtTheSameValues) {
  host = NewHost(&frame);
  const XWindow editor = OpenEditor(*host, parent);
  ASSERT_NE(editor, 0u);
  const float values[kNumEffectParams] = {7.3f, 2.0f, 9.0f, 4.0f, 0.0f};
  for (int i = 0; i < kNumEffectParams; ++i) {
    Lv2().SendPortValue(Lv2EditorHost::kFirstControlPort + static_cast<uint32_t>(i), values[i]);
  }
  PumpFor(*host, display, 100);
  const std::string png = ::testing::TempDir() + "torva-lv2-snapshot.png";
  char command[512];
  std::snprintf(command, sizeof command,
                "'%s' --window 702x436 --mic %g --size %g --character %g --output %g --bypass %g "
                "'%s' >/dev/null",
                TORVA_SNAPSHOT_PATH, values[0], values[1], values[2], values[3], values[4],
                png.c_str());
  ASSERT_EQ(std::system(command), 0) << command;
  const std::vector<uint8_t> snapshot = ReadPngPixels(png);
  std::remove(png.c_str());
  ASSERT_EQ(snapshot.size(), static_cast<size_t>(kEditorWidth) * kEditorHeight * 3);
  EXPECT_EQ(CountDifferences(display.ReadPixels(editor, kEditorWidth, kEditorHeight), snapshot), 0);
}

// No UI without the host's window, for a plug-in of another bundle, or
// without a way to write ports; the host can still open one afterwards.
TEST_P(Lv2EditorTest, InstantiationNeedsAParentThePluginAndAWriteFunction) {
  host = NewHost(&frame);
  const std::string prefix = std::string(kTorvaIdentity.makerUrl) + "/lv2/torva/";
  EXPECT_FALSE(
      Lv2().TryInstantiate(parent, (prefix + "stereo").c_str(), Lv2EditorHost::Offer::NoParent));
  EXPECT_FALSE(
      Lv2().TryInstantiate(parent, (prefix + "quad").c_str(), Lv2EditorHost::Offer::Everything));
  EXPECT_FALSE(Lv2().TryInstantiate(parent, nullptr, Lv2EditorHost::Offer::Everything));
  EXPECT_FALSE(Lv2().TryInstantiate(parent, (prefix + "stereo").c_str(),
                                    Lv2EditorHost::Offer::NoWriteFunction));
  EXPECT_TRUE(display.Children(parent).empty());
  EXPECT_TRUE(
      Lv2().TryInstantiate(parent, (prefix + "mono").c_str(), Lv2EditorHost::Offer::Everything));
  EXPECT_TRUE(display.Children(parent).empty()) << "cleaned up";
  const XWindow editor = OpenEditor(*host, parent);
  ASSERT_NE(editor, 0u);
  ExpectShowsHostValues(*host, editor, "opened after refusals");
}

INSTANTIATE_TEST_SUITE_P(LinuxModules, Lv2EditorTest, ::testing::Values(Format::Lv2),
                         [](const ::testing::TestParamInfo<Format>&) {
                           return std::string("Lv2");
                         });

}  // namespace
