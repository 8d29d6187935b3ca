// The X11 window's translation of real input, in-process: an IGraphicsX11
// with recording controls, opened into a host window on the private Xvfb and
// fed through XTest. What reaches the controls must be what the Windows
// editor would route for the same hand movements.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "effect/TORVA.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/x11/IGraphicsX11.h"
#include "tests/common/x11/X11TestHost.h"

namespace {

// Records every routed call as one line of text.
class RecordingControl : public IControl {
 public:
  RecordingControl(IFxBase* plugin, const IRect& rect, std::vector<std::string>* log)
      : IControl(plugin, rect, -1, IBlendSpec{}), log_(log) {}
  void MousePressed(int x, int y, const MouseModifiers& m) override { Add("press", x, y, m); }
  void MouseReleased(int x, int y, const MouseModifiers& m) override { Add("release", x, y, m); }
  void MouseDragged(int x, int y, double dx, double dy, const MouseModifiers& m) override {
    Add("drag " + std::to_string(std::lround(dx)) + "," + std::to_string(std::lround(dy)), x, y, m);
  }
  void MouseDoubleClicked(int x, int y, const MouseModifiers& m) override {
    Add("double", x, y, m);
  }
  void MouseWheeled(int x, int y, const MouseModifiers& m, int notches) override {
    Add("wheel " + std::to_string(notches), x, y, m);
  }
  bool KeyPressed(int, int, int key) override {
    log_->push_back("key " + std::to_string(key));
    return true;
  }
  bool Paint(IGraphics&) override { return true; }

 private:
  void Add(const std::string& what, int x, int y, const MouseModifiers& m) {
    std::string mods;
    if (m.left) mods += "L";
    if (m.right) mods += "R";
    if (m.shift) mods += "S";
    if (m.control) mods += "C";
    if (m.alt) mods += "A";
    log_->push_back(what + " @" + std::to_string(x) + "," + std::to_string(y) +
                    (mods.empty() ? "" : " " + mods));
  }
  std::vector<std::string>* log_;
};

class BackendInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display.Ok());
    parent = display.CreateHostWindow(kEditorWidth, kEditorHeight);
    // Position 0 is the backdrop, which never takes keys: an empty one.
    editor.AddControl(new RecordingControl(plugin.get(), IRect{0, 0, 0, 0}, &log));
    editor.AddControl(new RecordingControl(plugin.get(), IRect{0, 0, 400, 400}, &log));
    editor.PrepareDrawSurface();
    ASSERT_NE(editor.OpenEditorWindow(reinterpret_cast<void*>(parent)), nullptr);
    window = reinterpret_cast<XWindow>(editor.GetEditorWindow());
    Drive(100);
    log.clear();
  }
  void TearDown() override {
    editor.CloseEditorWindow();
    if (display.Ok()) display.DestroyWindow(parent);
  }
  // The host's user-interface thread's share of the work for `ms`.
  void Drive(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
      display.Sync();
      editor.Idle();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < end);
  }

  HostDisplay display;
  std::unique_ptr<IFxOffline> plugin{CreatePluginInstance(nullptr)};
  IGraphicsX11 editor{plugin.get(), kEditorWidth, kEditorHeight, 25};
  std::vector<std::string> log;
  XWindow parent = 0;
  XWindow window = 0;
};

using Log = std::vector<std::string>;

TEST_F(BackendInputTest, ButtonsDragsAndModifiersArriveAsOnWindows) {
  display.MovePointer(window, 10, 20);
  display.Button(1, true);
  display.MovePointer(window, 15, 17);
  display.MovePointer(window, 15, 17);  // the same place again: no drag
  display.Button(1, false);
  Drive(30);
  // Press carries the pressed button, release no longer does; drags are
  // measured from the press point.
  EXPECT_EQ(log, (Log{"press @10,20 L", "drag 5,-3 @15,17 L", "release @15,17"}));

  log.clear();
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  display.MovePointer(window, 50, 60);
  display.Key(XK_Shift_L);  // pressed and released: no modifier afterwards
  display.Button(3, true);
  display.Button(3, false);
  display.Button(2, true);  // middle: a press with no button flags, no release
  display.Button(2, false);
  Drive(30);
  EXPECT_EQ(log, (Log{"press @50,60 R", "release @50,60", "press @50,60"}));
}

TEST_F(BackendInputTest, WheelStepsAreOneNotchEachWithTheirModifiers) {
  display.MovePointer(window, 30, 40);
  display.Button(4, true);
  display.Button(4, false);
  display.Button(5, true);
  display.Button(5, false);
  Drive(30);
  EXPECT_EQ(log, (Log{"wheel 1 @30,40", "wheel -1 @30,40"}));
}

TEST_F(BackendInputTest, DoubleClicksByTimeAndDistance) {
  struct Case {
    const char* what;
    int secondX;
    int pauseMs;
    Log expected;
  };
  const Case cases[] = {
      {"quick, same place",
       100,
       0,
       {"press @100,100 L", "release @100,100", "double @100,100 L", "release @100,100"}},
      {"quick, within two pixels",
       102,
       0,
       {"press @100,100 L", "release @100,100", "double @102,100 L", "release @102,100"}},
      {"quick, three pixels away",
       103,
       0,
       {"press @100,100 L", "release @100,100", "press @103,100 L", "release @103,100"}},
      {"slow, same place",
       100,
       700,
       {"press @100,100 L", "release @100,100", "press @100,100 L", "release @100,100"}},
  };
  for (const Case& c : cases) {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    log.clear();
    display.Click(window, 100, 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(c.pauseMs));
    display.Click(window, c.secondX, 100);
    Drive(30);
    EXPECT_EQ(log, c.expected) << c.what;
  }
}

// The keyboard stays with the host: a press in the window takes neither the
// focus nor asks the embedder for it, and keys typed over the window reach
// the host's window as typed (not re-sent), even ones a control would take.
TEST_F(BackendInputTest, KeysStayWithTheHostWhateverTheEditorCouldTake) {
  ASSERT_EQ(display.FocusWindow(), parent);
  display.TakeFocusRequests(parent);
  display.Click(window, 20, 20);
  Drive(30);
  EXPECT_EQ(display.FocusWindow(), parent) << "a click keeps the host's focus";
  EXPECT_EQ(display.TakeFocusRequests(parent), 0) << "no XEmbed focus request";
  display.MovePointer(window, 20, 20);
  display.TakeTypedKeys(parent);
  log.clear();
  for (unsigned long key : {XK_space, XK_a, XK_Up, XK_F12}) display.Key(key);
  Drive(30);
  int sent = -1;
  EXPECT_EQ(display.TakeTypedKeys(parent, &sent), 4);
  EXPECT_EQ(sent, 0);
  EXPECT_TRUE(log.empty()) << "the editor never had the keyboard";
}

TEST_F(BackendInputTest, CursorHiddenForADragComesBackWhereItWas) {
  display.MovePointer(window, 120, 80);
  Drive(10);
  editor.HideCursorForDrag();
  display.MovePointer(window, 300, 300);
  editor.HideCursorForDrag();  // already hidden: the first position is kept
  editor.RestoreCursorAfterDrag();
  int x = -1, y = -1;
  display.PointerPosition(window, &x, &y);
  EXPECT_EQ(x, 120);
  EXPECT_EQ(y, 80);
}

}  // namespace
