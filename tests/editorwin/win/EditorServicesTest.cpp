// The services IGraphicsWin offers an effect besides the window: the
// value-entry box driven by keyboard messages through its states, popup
// menus and dialogs closed by a timer of the test (as a user would close
// them), the clipboard, folders, and the pure text helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/graphics/IControl.h"
#include "framework/graphics/PopupMenu.h"
#include "framework/graphics/win/IGraphicsWin.h"
#include "tests/editorwin/win/EditorHost.h"
#include "tests/plugbase/TestPlugin.h"

using namespace edhost;

namespace {

// A plain control over a parameter (or none) that records typed text.
class EntryControl : public IControl {
 public:
  // The rectangle 100,100 to 140,116 is the one the box-placement and repaint tests scale. At
  // scale 2, for example, the repainted area becomes 200,200 to 280,232.
  EntryControl(IFxBase* plugin, int param)
      : IControl(plugin, IRect{100, 100, 140, 116}, param, {}) {}
  bool Paint(IGraphics&) override { return true; }
  // Keeps only the last text delivered. The test without a parameter reads it back.
  void AcceptEnteredText(const char* text) override { accepted = text; }
  std::string accepted;
};

class ServicesPlugin : public TestPlugin {
 public:
  ServicesPlugin() : TestPlugin("2-2", 3, 1) {
    // Level runs from 0 to 10 in steps of 0.1 with default 5, Count is an integer from 0 to 50,
    // and Other runs from 0 to 1.
    GetParam(0)->SetUpNumeric("Level", 5.0, 0.0, 10.0, 0.1, "", "", 1.0);
    GetParam(1)->SetUpInteger("Count", 1.0, 0.0, 50.0, "", "");
    GetParam(2)->SetUpNumeric("Other", 0.0, 0.0, 1.0, 0.01, "", "", 1.0);
  }
  // Returns whatever format the test set, so the resize test can act as a VST2 or a VST3 plug-in.
  PluginFormat GetPluginFormat() override { return format; }
  // Records every size the editor reports, so a test can check both the number of reports and
  // their values.
  void UpdateEditorSize(int width, int height) override { sizes.push_back({width, height}); }
  PluginFormat format = PluginFormat::VST2;
  std::vector<std::pair<int, int>> sizes;
};

struct Services : ::testing::Test {
  void SetUp() override {
    // The host window is a member, so it already exists when SetUp runs and can serve as the
    // editor's parent. Controls are added before the window opens.
    graphics = new IGraphicsWin(&plugin, 300, 200, 25);
    plugin.AttachEditor(graphics);  // owned by the plug-in from here
    level = new EntryControl(&plugin, 0);
    count = new EntryControl(&plugin, 1);
    loose = new EntryControl(&plugin, -1);
    graphics->AddControl(level);
    graphics->AddControl(count);
    graphics->AddControl(loose);
    editor = static_cast<HWND>(graphics->OpenEditorWindow(host.Handle()));
    ASSERT_NE(editor, nullptr);
    // Lets the first paint and timer messages run before a test begins.
    Pump(60);
  }
  // Keys arrive at the box as the system delivers them; sent, so that the
  // state is seen before the next timer tick finishes the box.
  void Type(const char* text) {
    for (const char* c = text; *c; ++c) SendMessageA(graphics->ValueEntryBox(), WM_CHAR, *c, 1);
  }
  // Sent rather than posted, so the box's state can be read as soon as the call returns.
  void Key(WPARAM vk) { SendMessageA(graphics->ValueEntryBox(), WM_KEYDOWN, vk, 1); }
  std::string BoxText() {
    // The buffer takes at most 63 characters, which is enough for the values these tests type.
    char text[64] = {};
    GetWindowTextA(graphics->ValueEntryBox(), text, sizeof text);
    return text;
  }
  void Open(EntryControl* c, const char* text) {
    // Opens the box with the control's own text style, rectangle and parameter, the same values a
    // control passes itself.
    graphics->CreateValueEntryBox(c, c->TextStyle(), c->Rect(), text, c->Param());
  }
  // Waits for the timer to finish the box.
  bool WaitClosed() {
    // Polls at most 50 times at 10 ms each, about half a second, before reporting that the box is
    // still open.
    for (int i = 0; i < 50 && graphics->ValueEntryBox(); ++i) Pump(10);
    return graphics->ValueEntryBox() == nullptr;
  }

  // Declared first so it is destroyed last, after the plug-in and the editor it owns, whose window
  // is a child of this one.
  HostWindow host;
  ServicesPlugin plugin;
  IGraphicsWin* graphics = nullptr;
  EntryControl* level = nullptr;
  EntryControl* count = nullptr;
  EntryControl* loose = nullptr;
  HWND editor = nullptr;
};

TEST_F(Services, EntryBoxFiltersCharactersByKindAndCommitsOnEnter) {
  Open(level, "5.0");
  ASSERT_NE(graphics->ValueEntryBox(), nullptr);
  EXPECT_EQ(GetParent(graphics->ValueEntryBox()), editor);
  EXPECT_EQ(GetDlgCtrlID(graphics->ValueEntryBox()), IGraphicsWin::kEntryBoxId);
  Open(count, "1");  // a second request while a box is open is ignored
  Type("12.5x");
  EXPECT_EQ(BoxText(), "12.5") << "the selected initial text is replaced; the letter never arrives";
  Key(VK_RETURN);
  // Return only sets the commit state. The box is finished later on the editor's timer, which is
  // why WaitClosed follows.
  EXPECT_EQ(graphics->ValueEntryState(), IGraphicsWin::EntryCommit);
  ASSERT_TRUE(WaitClosed());
  EXPECT_EQ(graphics->ValueEntryState(), IGraphicsWin::EntryIdle);
  EXPECT_DOUBLE_EQ(plugin.GetParam(0)->value, 10.0) << "12.5 clamped to the range";

  // The second round uses the integer parameter, where the typed point is filtered out, so "2.5"
  // becomes 25.
  Open(count, "1");
  Type("2.5");
  EXPECT_EQ(BoxText(), "25") << "an integer takes no point";
  Key(VK_RETURN);
  ASSERT_TRUE(WaitClosed());
  EXPECT_DOUBLE_EQ(plugin.GetParam(1)->value, 25.0);
}

TEST_F(Services, EscapeCancelsWithoutChangingTheValue) {
  Open(level, "5.0");
  Type("7");
  Key(VK_ESCAPE);
  EXPECT_EQ(graphics->ValueEntryState(), IGraphicsWin::EntryCancel);
  ASSERT_TRUE(WaitClosed());
  EXPECT_DOUBLE_EQ(plugin.GetParam(0)->value, 5.0);
  // A cancelled entry must not report any parameter change to the plug-in.
  EXPECT_TRUE(plugin.informed.empty());
}

TEST_F(Services, TextForAControlWithoutParameterPassesWhole) {
  // A control with no parameter gets no filtering: the letters, the space and the point all
  // arrive.
  Open(loose, "");
  Type("Hi 3.x");
  Key(VK_RETURN);
  ASSERT_TRUE(WaitClosed());
  EXPECT_EQ(loose->accepted, "Hi 3.x");
}

TEST_F(Services, ClicksAndTheWheelFinishTheBox) {
  // The focus given at creation leaves the state idle: a click commits.
  Open(level, "5.0");
  Type("3");
  EXPECT_EQ(graphics->ValueEntryState(), IGraphicsWin::EntryIdle);
  SendMessageA(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  EXPECT_EQ(graphics->ValueEntryState(), IGraphicsWin::EntryCommit);
  ASSERT_TRUE(WaitClosed());
  EXPECT_DOUBLE_EQ(plugin.GetParam(0)->value, 3.0);
  // The box took the focus again (the user came back to it): a left click in
  // the editor cancels and a wheel turn is left to the box; without the
  // focus a wheel turn cancels.
  struct Case {
    bool focused;
    UINT msg;
    WPARAM wp;
    int expected;
  } cases[] = {
      {true, WM_LBUTTONDOWN, MK_LBUTTON, IGraphicsWin::EntryCancel},
      {true, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), IGraphicsWin::EntryFocused},
      {false, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), IGraphicsWin::EntryCancel},
  };
  for (const Case& c : cases) {
    Open(level, "5.0");
    Type("4");
    // WM_SETFOCUS is sent straight to the box, which marks it as focused without moving the real
    // keyboard focus.
    if (c.focused) SendMessageA(graphics->ValueEntryBox(), WM_SETFOCUS, 0, 0);
    SendMessageA(editor, c.msg, c.wp, MAKELPARAM(10, 10));
    EXPECT_EQ(graphics->ValueEntryState(), c.expected) << c.msg << " " << c.focused;
    graphics->CancelValueEntry();  // CancelValueEntry from the effect
    ASSERT_TRUE(WaitClosed());
    // The value stays at the 3 committed above, because every case ends in a cancel.
    EXPECT_DOUBLE_EQ(plugin.GetParam(0)->value, 3.0);
  }
  // The box lost the focus: that commits.
  Open(level, "5.0");
  Type("6");
  // Moving the real focus to the editor takes it from the box, which commits what was typed.
  SetFocus(editor);
  ASSERT_TRUE(WaitClosed());
  EXPECT_DOUBLE_EQ(plugin.GetParam(0)->value, 6.0);
}

TEST_F(Services, ClosingTheWindowWithABoxOpenLeavesNothingBehind) {
  Open(level, "5.0");
  Type("9");
  graphics->CloseEditorWindow();
  EXPECT_EQ(graphics->ValueEntryBox(), nullptr);
  EXPECT_EQ(graphics->ValueEntryState(), IGraphicsWin::EntryIdle);
  editor = static_cast<HWND>(graphics->OpenEditorWindow(host.Handle()));
  ASSERT_NE(editor, nullptr);
  // Gives the editor's timer several ticks in which it could still try to read a box that no
  // longer exists.
  Pump(100);
  EXPECT_DOUBLE_EQ(plugin.GetParam(0)->value, 5.0) << "nothing is read from a destroyed box";
  Open(level, "5.0");
  EXPECT_NE(graphics->ValueEntryBox(), nullptr) << "a reopened window takes a new box";
}

// ---- Menus and dialogs, closed by a timer of the test ----

// Keys posted to the thread while a modal loop (menu or dialog) runs.
std::vector<WPARAM> g_keys;
// A thread timer (null window), so the id it receives is the one the system chose. It is killed on
// its first tick so the keys are posted only once.
VOID CALLBACK PressKeys(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  // Keys go to whichever window has the focus or is active while the modal loop runs, because the
  // menu or dialog is the one reading them.
  HWND target = GetFocus() ? GetFocus() : GetActiveWindow();
  for (WPARAM k : g_keys) {
    PostMessageA(target, WM_KEYDOWN, k, 1);
    PostMessageA(target, WM_KEYUP, k, 0xC0000001);
  }
}
// Ends the active dialog with `g_dialogAnswer`.
int g_dialogAnswer = IDCANCEL;
// Keeps firing on every tick until the active window has the dialog class name, so a dialog slow
// to appear is still answered.
VOID CALLBACK AnswerDialog(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = GetActiveWindow();
  char name[64] = {};
  GetClassNameA(dialog, name, sizeof name);
  if (std::string(name) != "#32770") return;  // not up yet: try on the next tick
  KillTimer(nullptr, id);
  // Acts as if the button with the answer id had been clicked, which ends the dialog with that id.
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(g_dialogAnswer, BN_CLICKED), 0);
}

// Builds a top menu A, B, E in which B opens a submenu C, D. The tests identify the returned menu
// by its address.
PopupMenu ABE() {
  PopupMenu menu;
  menu.items.resize(3);
  menu.items[0].text = "A";
  menu.items[1].text = "B";
  menu.items[1].submenu.reset(new PopupMenu);
  menu.items[1].submenu->items.resize(2);
  menu.items[1].submenu->items[0].text = "C";
  menu.items[1].submenu->items[1].text = "D";
  menu.items[2].text = "E";
  return menu;
}

TEST_F(Services, PopupMenusReturnTheMenuHoldingTheChoice) {
  struct Case {
    const char* what;
    std::vector<WPARAM> keys;
    int depth;  // 0 top menu, 1 submenu, -1 none
    int chosen;
  } cases[] = {
      {"E", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, 0, 2},
      {"D in B", {VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}, 1, 1},
      {"dismissed", {VK_ESCAPE, VK_ESCAPE}, -1, -1},
  };
  for (const Case& c : cases) {
    PopupMenu menu = ABE();
    g_keys = c.keys;
    // ShowPopupMenu does not return until the menu ends, so the keys must come from a timer that
    // fires inside its loop.
    SetTimer(nullptr, 0, 150, &PressKeys);
    PopupMenu* result = graphics->ShowPopupMenu(menu, IRect{10, 10, 50, 30});
    Pump(20);
    if (c.depth < 0) {
      EXPECT_EQ(result, nullptr) << c.what;
      continue;
    }
    // The expected result is the menu object that holds the chosen item: the top menu itself, or
    // B's submenu.
    PopupMenu* expected = c.depth == 0 ? &menu : menu.items[1].submenu.get();
    EXPECT_EQ(result, expected) << c.what;
    if (result) {
      // The chosen index counts within that menu: E is item 2 of the top menu, and D is item 1 of
      // B's submenu.
      EXPECT_EQ(result->chosenItem, c.chosen) << c.what;
    }
  }
}

TEST_F(Services, DialogsCloseWithTheAnswerGiven) {
  g_dialogAnswer = IDOK;
  // The timer is set before the call, because ShowMessageDialog does not return until the dialog
  // is answered.
  SetTimer(nullptr, 0, 100, &AnswerDialog);
  EXPECT_EQ(graphics->ShowMessageDialog("Text", "Caption", MB_OKCANCEL), IDOK);

  g_dialogAnswer = IDNO;
  SetTimer(nullptr, 0, 100, &AnswerDialog);
  EXPECT_FALSE(graphics->OpenWebAddress("https://example.invalid", "Title", "Open it?", nullptr))
      << "a confirmation answered no opens nothing";

  IColour colour{255, 10, 20, 30};
  g_dialogAnswer = IDCANCEL;
  SetTimer(nullptr, 0, 100, &AnswerDialog);
  // A cancelled colour dialog returns false and leaves the colour unchanged, so R is still 10.
  EXPECT_FALSE(graphics->AskForColour(colour, "Pick"));
  EXPECT_EQ(colour.R, 10);
  g_dialogAnswer = IDOK;
  SetTimer(nullptr, 0, 100, &AnswerDialog);
  // The dialog opens with the current colour, so accepting it keeps 10, 20 and 30.
  EXPECT_TRUE(graphics->AskForColour(colour, "Pick"));
  EXPECT_EQ(colour.R, 10);
  EXPECT_EQ(colour.G, 20);
  EXPECT_EQ(colour.B, 30);

  std::string file = "x.png", dir;
  g_dialogAnswer = IDCANCEL;
  SetTimer(nullptr, 0, 100, &AnswerDialog);
  // Cancelling empties the file name and fills the empty directory with the desktop folder.
  graphics->AskForFile(file, FileAction::Open, dir, "png jpg");
  EXPECT_EQ(file, "");
  std::string desktop;
  graphics->GetDesktopFolder(desktop);
  EXPECT_EQ(dir, desktop) << "an empty directory starts at the desktop";
}

TEST_F(Services, DialogsWithoutAWindowAnswerAtOnce) {
  graphics->CloseEditorWindow();
  std::string file = "x.png", dir = "C:\\";
  // Without an editor window no dialog is shown, so no answering timer is needed and the call
  // returns at once with the file cleared.
  graphics->AskForFile(file, FileAction::Save, dir, nullptr);
  EXPECT_EQ(file, "");
  IColour colour;
  EXPECT_FALSE(graphics->AskForColour(colour, "Pick"));
}

TEST_F(Services, ClipboardTextRoundTrips) {
  const wchar_t text[] = L"Gr\u00fc\u00dfe \u2713 12.5";
  ASSERT_TRUE(OpenClipboard(editor));
  EmptyClipboard();
  // The size of the wide array includes its terminating null, so the clipboard text is terminated.
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
  std::memcpy(GlobalLock(mem), text, sizeof text);
  GlobalUnlock(mem);
  // Once SetClipboardData succeeds, the clipboard owns the memory, so it is not freed here.
  SetClipboardData(CF_UNICODETEXT, mem);
  CloseClipboard();
  std::string read;
  ASSERT_TRUE(graphics->ReadClipboardText(read));
  EXPECT_EQ(read, "Gr\xc3\xbc\xc3\x9f"
                  "e \xe2\x9c\x93 12.5");

  ASSERT_TRUE(OpenClipboard(editor));
  EmptyClipboard();
  CloseClipboard();
  // An empty clipboard returns false and clears the output string, rather than leaving the
  // previous text in it.
  EXPECT_FALSE(graphics->ReadClipboardText(read));
  EXPECT_EQ(read, "");
}

TEST_F(Services, FoldersAreFound) {
  std::string hostFolder, pluginFolder, desktop, appData, common, user;
  graphics->GetHostFolder(hostFolder);
  graphics->GetPluginFolder(pluginFolder);
  graphics->GetDesktopFolder(desktop);
  graphics->GetAppDataFolder(common, true);
  graphics->GetAppDataFolder(appData, false);
  graphics->GetUserAppDataFolder(user);
  // The user folder is left out of this list because it is compared with appData below.
  for (const std::string* f : {&hostFolder, &pluginFolder, &desktop, &appData, &common}) {
    EXPECT_FALSE(f->empty());
  }
  ASSERT_FALSE(hostFolder.empty());
  EXPECT_EQ(hostFolder.back(), '\\');
  EXPECT_EQ(pluginFolder, hostFolder) << "the backend is linked into this program";
  EXPECT_EQ(user, appData);
  EXPECT_NE(common, appData);
}

// At scale 2 the windows grow by the scaled difference, and the plug-in hears
// the window's size, which its binding reports to the host.
TEST_F(Services, ResizingTheEditorGrowsItsWindowAndAVst2HostsWindowAtItsScale) {
  for (double scale : {1.0, 2.0}) {
    graphics->SetEditorScale(scale);
    for (PluginFormat format : {PluginFormat::VST2, PluginFormat::VST3}) {
      plugin.format = format;
      plugin.sizes.clear();
      RECT hostBefore, hostAfter, client;
      GetWindowRect(host.Handle(), &hostBefore);
      // The new size is in unscaled editor units, 100 wider and 60 taller than now. At scale 1
      // with width 300, for example, w is 400.
      const int w = graphics->Width() + 100, h = graphics->Height() + 60;
      graphics->ResizeEditor(w, h);
      // The window is sized in pixels, so at scale 2 a width of 400 becomes 800. That scaled size
      // is also what the plug-in is told.
      const int sw = static_cast<int>(w * scale), sh = static_cast<int>(h * scale);
      GetClientRect(editor, &client);
      EXPECT_EQ(client.right, sw) << static_cast<int>(format) << " at " << scale;
      EXPECT_EQ(client.bottom, sh) << static_cast<int>(format) << " at " << scale;
      ASSERT_EQ(plugin.sizes.size(), 1u) << static_cast<int>(format);
      EXPECT_EQ(plugin.sizes[0], std::make_pair(sw, sh))
          << static_cast<int>(format) << " at " << scale;
      GetWindowRect(host.Handle(), &hostAfter);
      // A VST3 host resizes its own frame when asked through the view.
      const int grown = format == PluginFormat::VST3 ? 0 : static_cast<int>(100 * scale);
      const int grownDown = format == PluginFormat::VST3 ? 0 : static_cast<int>(60 * scale);
      // For VST2 the host frame grows by the scaled difference: 100 wider at scale 1 and 200 at
      // scale 2.
      EXPECT_EQ((hostAfter.right - hostAfter.left) - (hostBefore.right - hostBefore.left), grown)
          << static_cast<int>(format) << " at " << scale;
      EXPECT_EQ((hostAfter.bottom - hostAfter.top) - (hostBefore.bottom - hostBefore.top), grownDown)
          << static_cast<int>(format) << " at " << scale;
      graphics->ResizeEditor(w, h);
      // Asking again for the same size must not report another size to the plug-in.
      EXPECT_EQ(plugin.sizes.size(), 1u) << "an unchanged size does nothing";
    }
  }
}

// The box lies over the control in window pixels (its right and bottom edges
// included) and its text has the editor's text size at the scale.
TEST_F(Services, TheEntryBoxCoversItsControlAtTheEditorsScale) {
  const struct {
    double scale;
    RECT box;  // left, top, right, bottom in the editor window
    int fontHeight;
  } cases[] = {
      {1.0, {100, 100, 141, 117}, 12},
      {2.0, {200, 200, 282, 234}, 24},
      {1.5, {150, 150, 212, 176}, 18},
  };
  // The expected box covers the control's right and bottom edges: 141 and 117 at scale 1. At 1.5
  // these become 211.5 and 175.5, which the cases expect as 212 and 176.
  for (const auto& c : cases) {
    graphics->SetEditorScale(c.scale);
    Open(level, "5.0");
    HWND box = graphics->ValueEntryBox();
    ASSERT_NE(box, nullptr) << c.scale;
    RECT r;
    GetWindowRect(box, &r);
    // GetWindowRect gives screen coordinates. Mapping the two corners into the editor window makes
    // them comparable with the cases.
    MapWindowPoints(nullptr, editor, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, c.box.left) << c.scale;
    EXPECT_EQ(r.top, c.box.top) << c.scale;
    EXPECT_EQ(r.right, c.box.right) << c.scale;
    EXPECT_EQ(r.bottom, c.box.bottom) << c.scale;
    LOGFONTA font = {};
    auto* hfont = reinterpret_cast<HFONT>(SendMessageA(box, WM_GETFONT, 0, 0));
    ASSERT_NE(hfont, nullptr) << c.scale;
    ASSERT_EQ(GetObjectA(hfont, sizeof font, &font), static_cast<int>(sizeof font));
    EXPECT_EQ(font.lfHeight, c.fontHeight) << c.scale;
    // Escape closes the box, so the next scale opens a new one.
    Key(VK_ESCAPE);
    ASSERT_TRUE(WaitClosed());
  }
}

// The update rectangles of the paints an editor window receives, by
// subclassing it.
class PaintSpy {
 public:
  explicit PaintSpy(HWND hwnd) : hwnd_(hwnd) {
    // The static pointer lets the static procedure find the spy, so only one spy can be active at
    // a time.
    current_ = this;
    old_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
  }
  ~PaintSpy() {
    SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old_));
    current_ = nullptr;
  }
  std::vector<RECT> painted;

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    RECT r;
    // The update rectangle is read before the original procedure runs, because its BeginPaint
    // validates the region and would leave it empty.
    if (m == WM_PAINT && GetUpdateRect(h, &r, FALSE)) current_->painted.push_back(r);
    return CallWindowProcA(current_->old_, h, m, w, l);
  }
  static inline PaintSpy* current_ = nullptr;
  HWND hwnd_;
  WNDPROC old_ = nullptr;
};

// A control that changes at scale 2 is repainted where it is on screen: the
// timer invalidates its rectangle in window pixels.
TEST_F(Services, AChangedControlIsRepaintedWhereItIsOnScreen) {
  for (double scale : {1.0, 2.0}) {
    graphics->SetEditorScale(scale);
    Pump(100);  // the full repaint after the scale change
    PaintSpy spy(editor);
    // Marks only this control as changed, without telling the plug-in, so the next timer tick
    // repaints just its rectangle.
    level->MarkDirty(InformPlugin::No);
    Pump(100);
    // Exactly one paint is expected, covering the control's rectangle in window pixels, for
    // example 200,200 to 280,232 at scale 2.
    ASSERT_EQ(spy.painted.size(), 1u) << scale;
    const RECT& r = spy.painted[0];
    EXPECT_EQ(r.left, static_cast<int>(100 * scale)) << scale;
    EXPECT_EQ(r.top, static_cast<int>(100 * scale)) << scale;
    EXPECT_EQ(r.right, static_cast<int>(140 * scale)) << scale;
    EXPECT_EQ(r.bottom, static_cast<int>(116 * scale)) << scale;
  }
}

// Takes the keys of `taken` and records every key offered.
class KeyCatcher : public IControl {
 public:
  explicit KeyCatcher(IFxBase* plugin) : IControl(plugin, IRect{}, -1, {}) {}
  bool Paint(IGraphics&) override { return true; }
  // Every offered key is recorded. Returning false for code 40 leaves that key untaken, so it goes
  // on to the host.
  bool KeyPressed(int, int, int key) override {
    offered.push_back(key);
    return key != 40;  // Z is left to the host
  }
  std::vector<int> offered;
};

std::vector<WPARAM> g_hostKeys;
WNDPROC g_hostProc = nullptr;
// Records each key the host window receives, then chains to the procedure it replaced so the host
// still behaves normally.
LRESULT CALLBACK RecordingHostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_KEYDOWN) g_hostKeys.push_back(w);
  return CallWindowProcA(g_hostProc, h, m, w, l);
}

TEST_F(Services, KeysTheEditorDoesNotTakeReachTheHostWindow) {
  auto* catcher = new KeyCatcher(&plugin);
  graphics->SetKeyCatcher(catcher);
  g_hostKeys.clear();
  // The host window is subclassed for this test only. Its original procedure is put back at the
  // end.
  g_hostProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
      host.Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingHostProc)));
  struct {
    WPARAM vk;
    int code;  // key code offered to the editor, -1 none
    bool toHost;
  } rows[] = {{'A', 15, false},    {0x61, 15, false}, {'7', 12, false},   {VK_SPACE, 0, false},
              {VK_LEFT, 3, false}, {'Z', 40, true},   {VK_F12, -1, true}, {VK_RETURN, -1, true}};
  for (const auto& r : rows) {
    catcher->offered.clear();
    g_hostKeys.clear();
    // Each row checks which key code, if any, the editor offers to its catcher, and whether the
    // key then reaches the host window.
    SendMessageA(editor, WM_KEYDOWN, r.vk, 1);
    if (r.code < 0) {
      EXPECT_TRUE(catcher->offered.empty()) << r.vk;
    } else {
      EXPECT_EQ(catcher->offered, std::vector<int>{r.code}) << r.vk;
    }
    EXPECT_EQ(g_hostKeys.size(), r.toHost ? 1u : 0u) << r.vk;
  }
  SetWindowLongPtrA(host.Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_hostProc));
}

TEST_F(Services, OpeningIntoANewParentMovesTheWindowThere) {
  // Moves the editor within its first parent, so the test can check that the same offset is used
  // in the new parent.
  SetWindowPos(editor, nullptr, 15, 25, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  HostWindow other;
  HWND moved = static_cast<HWND>(graphics->OpenEditorWindow(other.Handle()));
  ASSERT_NE(moved, nullptr);
  EXPECT_FALSE(IsWindow(editor)) << "the old window is closed";
  EXPECT_EQ(GetParent(moved), other.Handle());
  RECT r;
  GetWindowRect(moved, &r);
  POINT p = {r.left, r.top};
  ScreenToClient(other.Handle(), &p);
  EXPECT_EQ(p.x, 15);
  EXPECT_EQ(p.y, 25);
  // The window keeps the editor's size of 300 by 200 pixels at scale 1.
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(r.bottom - r.top, 200);
  // The count covers every window of the class in the process, so it shows that the old window
  // really closed.
  EXPECT_EQ(IGraphicsWin::OpenWindowCount(), 1);
  graphics->CloseEditorWindow();
  EXPECT_EQ(IGraphicsWin::OpenWindowCount(), 0);
}

// The tooltip window of an editor window, if any. A popup owned by a child
// window is owned by that child's top-level window.
HWND TooltipOf(HWND editor) {
  struct Search {
    HWND owner, found;
  } search{GetAncestor(editor, GA_ROOT), nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        char name[64] = {};
        GetClassNameA(w, name, sizeof name);
        // A window must have the tooltip class and the expected owner. Any other window continues
        // the enumeration.
        if (std::string(name) != "tooltips_class32" || GetWindow(w, GW_OWNER) != s->owner) {
          return TRUE;
        }
        s->found = w;
        // Returning FALSE stops the enumeration at the first match.
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

TEST_F(Services, TooltipsComeAndGoWithTheWindowWhenEnabled) {
  EXPECT_EQ(TooltipOf(editor), nullptr) << "off unless enabled";
  // The setting is applied when a window is opened, so the window is closed and reopened after
  // changing it.
  graphics->CloseEditorWindow();
  graphics->SetTooltipsEnabled(true);
  editor = static_cast<HWND>(graphics->OpenEditorWindow(host.Handle()));
  ASSERT_NE(editor, nullptr);
  HWND tip = TooltipOf(editor);
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(graphics->TooltipsEnabled());
  graphics->CloseEditorWindow();
  // The tooltip window is destroyed together with the editor window.
  EXPECT_FALSE(IsWindow(tip));
}

TEST(ServiceTexts, FileFiltersAndMenuPrefixes) {
  std::string def;
  const std::string filter = IGraphicsWin::FileFilterFor("png jpg", &def);
  // The explicit length of 25 keeps the embedded nulls: each pattern appears twice, then the list
  // ends with a double null. The first extension becomes the default.
  EXPECT_EQ(filter, std::string("*.png;*.jpg\0*.png;*.jpg\0\0", 25));
  EXPECT_EQ(def, "png");
  EXPECT_EQ(IGraphicsWin::FileFilterFor("", &def), "");
  EXPECT_EQ(def, "");
  EXPECT_EQ(IGraphicsWin::FileFilterFor(nullptr, nullptr), "");
  struct {
    int style, position;
    const char* expected;
  } rows[] = {{0, 2, "x"}, {1, 2, "3: x"}, {2, 2, "03: x"}, {3, 2, "003: x"}, {4, 2, "x"}};
  for (const auto& r : rows) {
    EXPECT_EQ(IGraphicsWin::MenuItemText(r.style, r.position, "x"), r.expected) << r.style;
  }
}

}  // namespace
