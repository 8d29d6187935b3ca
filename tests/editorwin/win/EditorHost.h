#pragma once
// A Windows host of our own for the editor: a top-level window to put the
// editor in, a message pump, pixel readback of a window, input as a user
// gives it, and the off-screen twin the window's pixels are compared with.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/IGraphicsTypes.h"

class IGraphics;
class PIX_IBitmap;
class TORVA;

namespace edhost {

constexpr int kEditorWidth = 702;
constexpr int kEditorHeight = 436;
constexpr int kNumParams = 5;

// Runs the thread's messages for `ms` milliseconds (timers included).
void Pump(int ms);

// Key presses the host's windows received since the last call.
int TakeHostKeys();

// Points the process's per-user settings folder (APPDATA, which the editors
// read) at a new empty folder, so that no test sees another's or the user's
// settings; returns it. Call before the plug-in is made.
std::string FreshUserSettings();

// A visible top-level window whose client area is at least the given size
// (the editor's at scale 1 by default). Destroyed with the object unless
// destroyed before.
class HostWindow {
 public:
  explicit HostWindow(int clientWidth = kEditorWidth, int clientHeight = kEditorHeight);
  ~HostWindow();
  HWND Handle() const { return hwnd_; }
  void Destroy();
  // Makes the client area at least this size (with the same margin).
  void SetClientSize(int clientWidth, int clientHeight);

 private:
  HWND hwnd_ = nullptr;
};

// Blue, green and red of every pixel of a window's client area (or of a
// surface), row by row: the window has no alpha to compare.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bgr;
  bool operator==(const Pixels& o) const {
    return width == o.width && height == o.height && bgr == o.bgr;
  }
};
// The pixels of a bitmap (a drawing surface, a decoded PNG), top row first.
Pixels PixelsOf(const PIX_IBitmap& bitmap);
// Reads the window's pixels back through its device context.
Pixels CaptureWindow(HWND hwnd);
// Number of differing pixels, and the first one in `where`.
int CountDifferences(const Pixels& a, const Pixels& b, std::string* where);
// Writes the pixels as a 24-bit BMP (for looking at a failure).
bool WriteBmp(const Pixels& p, const std::string& path);

// Input as posted window messages (client coordinates of `hwnd`; wheel
// positions are converted to screen coordinates as the system sends them).
// Posted messages, not SendInput: see EditorWindowTest.cpp.
void PostMouse(HWND hwnd, UINT msg, int x, int y, WPARAM keys);
// Press at `from`, move in `steps` equal steps to `to`, release there.
void Drag(HWND hwnd, POINT from, POINT to, int steps, WPARAM extraKeys = 0);
void Click(HWND hwnd, POINT at);
void Wheel(HWND hwnd, POINT at, int delta, WPARAM keys = 0);

// GDI objects a loaded module creates and deletes, counted by redirecting
// its imports of the GDI and user32 creation and release functions (Wine's
// GetGuiResources answers 0 for everything). One counter per process; the
// redirection stays for the module's life.
struct GdiTally {
  long objects = 0;    // fonts, bitmaps, brushes, pens, regions, memory DCs made minus deleted
  long windowDcs = 0;  // GetDC / GetWindowDC minus ReleaseDC
};
// Installs the counting imports into `module` (once per module); false when
// its import table could not be read.
bool CountGdiOf(HMODULE module);
GdiTally CurrentGdiTally();

// The portable editor of the same effect without a window: the reference
// the window's pixels and the host's values are compared with. Driven by the
// same routing calls the window procedure makes.
class OfflineTwin {
 public:
  OfflineTwin();
  ~OfflineTwin();
  void SetNormalized(int index, double value);  // as a host would, editor told
  double Normalized(int index) const;
  void Drag(POINT from, POINT to, int steps, bool control = false);
  void Click(POINT at);
  void Wheel(POINT at, int notches, bool control = false);
  // The normalized value of a plain value, as the command-line tools set it.
  double NormalizedFromPlain(int index, double plain) const;
  // The whole editor as drawn now.
  Pixels Snapshot();
  IGraphics* Editor() const;

 private:
  std::unique_ptr<TORVA> effect_;
};

}  // namespace edhost
