// The editor window of the VST2 and VST3 modules on a 200 % screen: run in a
// Wine prefix whose LogPixels is 192, by a host that declares itself aware of
// the screen's density (so the system hands it real pixels, unscaled). The
// host gives no scale of its own; the editor finds it in its window's DPI.
//
// What it must show is the editor drawn off-screen at scale 2: the twin
// built into this test, and torva-snapshot --scale 2's picture, which the
// test script writes beforehand and names in TORVA_SNAPSHOT_PNG (with the
// plain parameter values it was given in TORVA_SNAPSHOT_VALUES).
//
// Input is real: SendInput moves and presses the system's mouse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/IGraphics.h"
#include "pix/PIX_IBitmap.h"
#include "pix/PIX_PngReader.h"
#include "tests/editorwin/win/EditorSession.h"

using namespace edhost;

namespace {

constexpr int kScale = 2;
constexpr int kWindowWidth = kScale * kEditorWidth;    // 1404
constexpr int kWindowHeight = kScale * kEditorHeight;  // 872
constexpr int kMicParam = 0;

// Before any window exists, as a DPI-aware host program does at start (its
// manifest or its first lines). Looked up at run time: the newest call where
// there is one, else the system-wide awareness of older Windows.
bool DeclareDpiAware() {
  HMODULE user = GetModuleHandleA("user32.dll");
  if (!user) return false;
  using SetContext = BOOL(WINAPI*)(HANDLE);
  if (auto setContext = reinterpret_cast<SetContext>(
          reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDpiAwarenessContext")))) {
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    if (setContext(reinterpret_cast<HANDLE>(static_cast<intptr_t>(-4)))) return true;
  }
  using SetAware = BOOL(WINAPI*)();
  auto setAware = reinterpret_cast<SetAware>(
      reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDPIAware")));
  return setAware && setAware();
}
const bool kDpiAware = DeclareDpiAware();

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi;
}

std::string Describe(const Pixels& shown, const Pixels& expected) {
  std::string where;
  const int n = CountDifferences(shown, expected, &where);
  return std::to_string(n) + " pixels differ; " + where;
}

void ExpectSamePicture(const Pixels& shown, const Pixels& expected, const std::string& step) {
  const bool same = shown == expected;
  EXPECT_TRUE(same) << step << ": " << Describe(shown, expected);
  if (!same) {
    WriteBmp(shown, "editor-192dpi-window-" + step + ".bmp");
    WriteBmp(expected, "editor-192dpi-expected-" + step + ".bmp");
  }
}

// The blue, green and red of a PNG file; empty when it cannot be read.
Pixels ReadPng(const std::string& path) {
  std::unique_ptr<PIX_IBitmap> bitmap(PIX_DecodePngFile(path.c_str(), nullptr));
  return bitmap ? PixelsOf(*bitmap) : Pixels{};
}

// Moves the system's pointer to a screen point as a mouse does. Absolute
// positions are in 65536ths of the screen, rounded up so that the system's
// truncation lands on the pixel asked for.
bool MovePointerTo(POINT screen) {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dx = static_cast<LONG>((static_cast<long long>(screen.x) * 65536 + w - 1) / w);
  in.mi.dy = static_cast<LONG>((static_cast<long long>(screen.y) * 65536 + h - 1) / h);
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  if (SendInput(1, &in, sizeof in) != 1) return false;
  Pump(15);
  POINT now;
  return GetCursorPos(&now) && now.x == screen.x && now.y == screen.y;
}

bool PressLeft(bool down) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  const bool sent = SendInput(1, &in, sizeof in) == 1;
  Pump(15);
  return sent;
}

class EditorAt192Dpi : public ::testing::TestWithParam<ModuleKind> {
 protected:
  void SetUp() override {
    FreshUserSettings();
    ASSERT_TRUE(kDpiAware) << "the host could not declare itself DPI-aware";
    ASSERT_EQ(ScreenDpi(), 192) << "run in the 192-DPI Wine prefix (LogPixels 192)";
    session = EditorSession::Create(GetParam());
    ASSERT_TRUE(session->Ok());
  }
  HWND OpenIn(HostWindow& host) {
    HWND editor = session->Open(host.Handle());
    Pump(200);  // the first tick paints everything
    return editor;
  }
  // The twin at the values the host sees, drawn at scale 2.
  Pixels TwinAtHostValues() {
    twin.Editor()->SetEditorScale(kScale);
    for (int i = 0; i < kNumParams; ++i) twin.SetNormalized(i, session->Value(i));
    return twin.Snapshot();
  }
  std::unique_ptr<EditorSession> session;
  OfflineTwin twin;
};

TEST_P(EditorAt192Dpi, OpensAtTwiceTheSizeAndTellsTheHost) {
  HostWindow host(kWindowWidth, kWindowHeight);
  HWND editor = OpenIn(host);
  ASSERT_NE(editor, nullptr);
  RECT r;
  GetClientRect(editor, &r);
  EXPECT_EQ(r.right, kWindowWidth);
  EXPECT_EQ(r.bottom, kWindowHeight);
  int w = 0, h = 0;
  ASSERT_TRUE(session->EditorSize(&w, &h));
  EXPECT_EQ(w, kWindowWidth) << "effEditGetRect / getSize after opening";
  EXPECT_EQ(h, kWindowHeight);
  const auto requests = session->ResizeRequests();
  ASSERT_EQ(requests.size(), 1u) << "the host is asked once for the larger frame";
  EXPECT_EQ(requests[0], std::make_pair(kWindowWidth, kWindowHeight));
  session->Close();
  // Reopened at the same density: nothing more to ask.
  editor = OpenIn(host);
  ASSERT_NE(editor, nullptr);
  GetClientRect(editor, &r);
  EXPECT_EQ(r.right, kWindowWidth);
  EXPECT_EQ(session->ResizeRequests().size(), 1u);
}

TEST_P(EditorAt192Dpi, ShowsTheScaleTwoSnapshot) {
  HostWindow host(kWindowWidth, kWindowHeight);
  HWND editor = OpenIn(host);
  ASSERT_NE(editor, nullptr);
  ExpectSamePicture(CaptureWindow(editor), TwinAtHostValues(), "defaults");

  // torva-snapshot --scale 2 at the values the script gave it.
  const char* png = std::getenv("TORVA_SNAPSHOT_PNG");
  const char* values = std::getenv("TORVA_SNAPSHOT_VALUES");
  ASSERT_TRUE(png && values) << "TORVA_SNAPSHOT_PNG and TORVA_SNAPSHOT_VALUES name the picture";
  const Pixels snapshot = ReadPng(png);
  ASSERT_EQ(snapshot.width, kWindowWidth) << png;
  ASSERT_EQ(snapshot.height, kWindowHeight) << png;
  std::istringstream plain(values);
  for (int i = 0; i < kNumParams; ++i) {
    double v = 0.0;
    ASSERT_TRUE(plain >> v) << "five plain values: " << values;
    session->SetFromHost(i, twin.NormalizedFromPlain(i, v));
  }
  session->Idle();
  Pump(200);
  const Pixels shown = CaptureWindow(editor);
  ExpectSamePicture(shown, snapshot, "torva-snapshot");
  ExpectSamePicture(shown, TwinAtHostValues(), "host-values");
}

// 237.5 editor pixels of drag sweep Mic Placement from 0 to 10 at any
// scale: on this screen that is 475 pixels, and each fifth of it a fifth of
// the range, as a fifth of 237.5 pixels is at 96 DPI.
TEST_P(EditorAt192Dpi, ARealDragSweepsTheSameValuesAsAt96Dpi) {
  HostWindow host(kWindowWidth, kWindowHeight);
  HWND editor = OpenIn(host);
  ASSERT_NE(editor, nullptr);
  ASSERT_NEAR(session->Value(kMicParam), 0.0, 1e-9);
  POINT at = {kScale * 350, kScale * 200};  // on the microphone
  ClientToScreen(editor, &at);
  ASSERT_TRUE(MovePointerTo(at));
  ASSERT_TRUE(PressLeft(true));
  constexpr int kSteps = 5;
  for (int i = 1; i <= kSteps; ++i) {
    const POINT to = {at.x + 475 * i / kSteps, at.y};
    ASSERT_TRUE(MovePointerTo(to)) << "step " << i;
    EXPECT_NEAR(session->Value(kMicParam), double(i) / kSteps, 1e-6) << "step " << i;
  }
  ASSERT_TRUE(PressLeft(false));
  session->Idle();
  Pump(150);
  EXPECT_NEAR(session->Value(kMicParam), 1.0, 1e-6);
  ExpectSamePicture(CaptureWindow(editor), TwinAtHostValues(), "after-drag");
}

// A VST3 host that sizes its window from getSize first, then tells the view
// the content scale (2) before setFrame and attached, and never asks getSize
// again: once attached, the view asks the frame for the scale-2 size. A host
// that agrees gets the sharp editor filling its larger window; one that
// refuses keeps its 702 x 436 window, with the editor whole in it.
TEST(EditorAt192DpiVst3, AHostThatTellsTheScaleAfterSizingIsAskedForTheNewSize) {
  ASSERT_TRUE(kDpiAware);
  ASSERT_EQ(ScreenDpi(), 192) << "run in the 192-DPI Wine prefix (LogPixels 192)";
  for (const bool agrees : {true, false}) {
    SCOPED_TRACE(agrees ? "the host agrees" : "the host refuses");
    FreshUserSettings();
    std::unique_ptr<EditorSession> session = EditorSession::Create(ModuleKind::Vst3);
    ASSERT_TRUE(session->Ok());
    HostWindow host(kEditorWidth, kEditorHeight);  // sized from getSize
    std::vector<std::pair<int, int>> asked;
    session->resizeAnswer = [&](int w, int h) {
      asked.push_back({w, h});
      // A host that agrees makes its window large enough.
      if (agrees) host.SetClientSize(w, h);
      return agrees;
    };
    HWND editor = session->OpenScaledAfterSizing(host.Handle(), kScale);
    ASSERT_NE(editor, nullptr);
    Pump(200);
    ASSERT_EQ(asked.size(), 1u) << "resizeView once the view is attached";
    EXPECT_EQ(asked[0], std::make_pair(kWindowWidth, kWindowHeight));
    RECT r;
    GetClientRect(editor, &r);
    OfflineTwin twin;
    twin.Editor()->SetEditorScale(kScale);
    if (agrees) {
      EXPECT_EQ(r.right, kWindowWidth);
      EXPECT_EQ(r.bottom, kWindowHeight);
    } else {
      EXPECT_EQ(r.right, kEditorWidth);
      EXPECT_EQ(r.bottom, kEditorHeight);
      twin.Editor()->SetWindowSize(kEditorWidth, kEditorHeight);
    }
    ExpectSamePicture(CaptureWindow(editor), twin.Snapshot(),
                      agrees ? "late-scale-agreed" : "late-scale-refused");
    session->Close();
  }
}

INSTANTIATE_TEST_SUITE_P(Modules, EditorAt192Dpi,
                         ::testing::Values(ModuleKind::Vst2, ModuleKind::Vst3),
                         [](const ::testing::TestParamInfo<ModuleKind>& info) {
                           return ModuleKindName(info.param);
                         });

}  // namespace
