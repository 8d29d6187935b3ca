#pragma once
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "framework/graphics/IGraphics.h"
#include "framework/plugbase/IHostDrivenEditor.h"

// The editor in an X11 window: a child of the host's window (XEmbed client),
// sized and drawn at the screen's scale (the host's, or else the server's
// published one: GDK_SCALE, then the Xft.dpi resource over 96 dpi),
// repainted from the drawing surface by a redraw check at the editor's frame
// rate, with the mouse and the wheel routed like the Windows editor's. It
// fills whatever size the host gives it or the window it is in. A host whose
// toolkit scales its widgets (GTK 3) is told sizes in its own units. The keyboard
// stays with the host: the window never takes the focus, and keys pressed
// over it reach the host's focused window as the host reads them.
//
// Each open window has its own connection to the X server, opened in
// OpenEditorWindow and closed in CloseEditorWindow: a module loaded by a host
// without a display works until an editor is opened, Xlib's thread support
// is never needed (only the thread that opened the window touches its
// connection), and closing the connection frees every server resource the
// window used. The host drives the window through IHostDrivenEditor (the
// VST3 host's run loop, VST2 effEditIdle); only a VST2 host that never calls
// effEditIdle gets the stand-in driver thread.
//
// Threads: the host's user-interface thread for everything of IGraphics'
// that a window backend handles (open, close, events, redraw checks), or the
// stand-in driver while it drives (the host's thread then touches neither the
// window nor the controls until it has stopped the driver);
// SetControlFromPlugin as in IGraphics.
class IGraphicsX11 : public IGraphics, public IHostDrivenEditor {
 public:
  IGraphicsX11(IFxBase* plugin, int width, int height, int frameRate);
  // Closes a window that is still open.
  ~IGraphicsX11() override;

  // ---- IGraphics backend operations ----
  // Copies `area` (window pixels) of the drawing surface to the same place
  // in the window. False when no window is open or the surface has no pixels.
  bool PresentWindowArea(const IRect& area) override;
  // $XDG_CONFIG_HOME, else ~/.config.
  void GetUserSettingsFolder(std::string& folder) override;
  const char* GetDrawingApiName() override { return "X11"; }
  // `parentWindow` carries an X11 window id in its pointer value. Opens the
  // connection to the display, creates the window there (an open window is
  // closed first and its place reused), marks every control dirty so the
  // first redraw check paints everything. The window, or null when the
  // display or the parent cannot be had.
  void* OpenEditorWindow(void* parentWindow) override;
  void CloseEditorWindow() override;
  void* GetEditorWindow() override;
  bool HasWindowBackend() const override { return true; }
  void HideCursorForDrag() override;
  void RestoreCursorAfterDrag() override;
  // The host's toolkit's unit, as found when the window was last opened.
  int HostUnitPixels() const override { return hostUnitPixels_; }

  // ---- IHostDrivenEditor ----
  int EventDescriptor() const override;
  int RedrawPeriodMs() const override { return TimerPeriodMs(); }
  void DispatchPendingEvents() override;
  void RedrawTick() override;
  void Idle() override;
  void StartStandInDriver() override;
  void StopStandInDriver() override;

  // How often the window was presented to since the editor was made (tests
  // and benchmarks count paints with it).
  long PresentCount() const { return presentCount_; }

 private:
  struct Window;

  void HandleEvent(const void* xevent);
  void HandleButtonPress(const void* xevent);
  void HandleButtonRelease(const void* xevent);
  void HandleMotion(const void* xevent);
  void HandleExpose(const void* xevent);
  void HandleConfigure(const void* xevent);
  void HandleParentConfigure(const void* xevent);
  void WindowSizeChanged() override;
  // Events, then a redraw check when a period has passed.
  void IdleNow();
  void RunStandInDriver(int descriptor);

  std::unique_ptr<Window> window_;
  long presentCount_ = 0;
  int hostUnitPixels_ = 1;
  std::chrono::steady_clock::time_point lastTick_{};

  std::thread standIn_;
  std::mutex standInMutex_;
  std::condition_variable standInWake_;
  bool standInStop_ = false;  // guarded by standInMutex_
};
