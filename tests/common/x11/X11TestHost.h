#pragma once
// A host of our own for the Linux modules' editors: a top-level window on a
// private Xvfb server, each module loaded as a host loads it, its editor
// opened into the window and driven the way the plug-in format says (VST2:
// effEditIdle; VST3: an IPlugFrame that lends an IRunLoop), real input sent
// through XTest, and the window's pixels read back with XGetImage.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/vst3/Vst3PlugView.h"
#include "tests/common/vst2/HostedEffect.h"
#include "tests/common/vst3/PluginSession.h"

// X11 types without Xlib's macros (None, Bool, Status...) in every test.
using XWindow = unsigned long;
struct _XDisplay;

constexpr int kEditorWidth = 702;
constexpr int kEditorHeight = 436;
constexpr int kNumEffectParams = 5;

// The host's connection to the private server and what it does there.
class HostDisplay {
 public:
  HostDisplay();
  ~HostDisplay();
  HostDisplay(const HostDisplay&) = delete;
  HostDisplay& operator=(const HostDisplay&) = delete;

  bool Ok() const { return display_ != nullptr; }
  _XDisplay* display() const { return display_; }

  // A mapped top-level window of the given size and screen position that
  // also hears the keys an editor passes on. Windows read back with
  // ReadPixels must not overlap: the server keeps no hidden pixels.
  XWindow CreateHostWindow(int width, int height, int x = 0, int y = 0);
  void DestroyWindow(XWindow window);
  // The child windows of `parent` (an editor's window is its only child).
  std::vector<XWindow> Children(XWindow parent);
  // B, G, R bytes per pixel, rows top-down, as the drawing surface holds
  // them without alpha.
  std::vector<uint8_t> ReadPixels(XWindow window, int width, int height);
  // X clients connected to the server (the modules' editors add one each).
  int ClientCount();

  // Real input through XTest, at window coordinates of `window`.
  void MovePointer(XWindow window, int x, int y);
  void Button(unsigned button, bool press);
  void Click(XWindow window, int x, int y, unsigned button = 1);
  void Key(unsigned long keysym);
  void KeyDown(unsigned long keysym, bool press);
  // The pointer in `window`'s coordinates.
  void PointerPosition(XWindow window, int* x, int* y);
  // Key presses that reached `window` as typed, since the last call: the
  // ones a host reads (toolkits ignore sent events, counted in `sent`).
  int TakeTypedKeys(XWindow window, int* sent = nullptr);
  // The window that has the keyboard focus.
  XWindow FocusWindow();

  // The window's _XEMBED_INFO (version, flags); false when it has none.
  bool XEmbedInfo(XWindow window, long* version, long* flags);
  // The window's name (WM_NAME), empty when it has none.
  std::string WindowName(XWindow window);
  // The base size in the window's size hints; false when it has none.
  bool BaseSizeHint(XWindow window, int* width, int* height);
  // XEmbed focus requests that reached `embedder` since the last call.
  int TakeFocusRequests(XWindow embedder);

  // Damage reports of `window` since Watch (paint counting).
  void WatchDamage(XWindow window);
  int TakeDamage();

  void Sync();
  // Publishes (or with null removes) the root window's resource database, as
  // a desktop session does with "Xft.dpi:\t192" on a 200 % screen.
  void SetResources(const char* text);
  void WindowSize(XWindow window, int* width, int* height);
  void ResizeWindow(XWindow window, int width, int height);

 private:
  _XDisplay* display_ = nullptr;
  int damageEvent_ = 0;
  unsigned long damage_ = 0;  // freed with its window
};

// The host's frame around a VST3 view and the run loop it lends: descriptor
// handlers are polled and timers fire when the test pumps.
class RunLoopFrame : public vst3::IPlugFrame, public vst3::Linux::IRunLoop {
 public:
  vst3::tresult TORVA_VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
  vst3::uint32 TORVA_VST3_API addRef() override { return ++refs_; }
  vst3::uint32 TORVA_VST3_API release() override { return --refs_; }
  // Asks `resize`; a host that agreed tells the view its new size (onSize)
  // inside the call, as hosts do, and answers kResultOk.
  vst3::tresult TORVA_VST3_API resizeView(vst3::IPlugView* view, vst3::ViewRect* r) override;
  // The host's answer to resizeView (width, height); unset, refused.
  std::function<bool(int, int)> resize;
  vst3::tresult TORVA_VST3_API registerEventHandler(vst3::Linux::IEventHandler* handler,
                                                    vst3::Linux::FileDescriptor fd) override;
  vst3::tresult TORVA_VST3_API unregisterEventHandler(vst3::Linux::IEventHandler* handler) override;
  vst3::tresult TORVA_VST3_API registerTimer(vst3::Linux::ITimerHandler* handler,
                                             vst3::Linux::TimerInterval ms) override;
  vst3::tresult TORVA_VST3_API unregisterTimer(vst3::Linux::ITimerHandler* handler) override;

  // Calls the handlers whose descriptor is readable and the timers due.
  void Pump();
  int NumHandlers() const { return static_cast<int>(handlers_.size()); }
  int NumTimers() const { return static_cast<int>(timers_.size()); }
  vst3::uint64 LastInterval() const { return lastInterval_; }
  // References held by others than the test.
  int Held() const { return static_cast<int>(refs_) - 1; }
  // Whether queryInterface offers the run loop (a host without one when false).
  bool offerRunLoop = true;

 private:
  struct Handler {
    vst3::Linux::IEventHandler* handler;
    int fd;
  };
  struct Timer {
    vst3::Linux::ITimerHandler* handler;
    vst3::uint64 intervalMs;
    int64_t dueMs;
  };
  std::vector<Handler> handlers_;
  std::vector<Timer> timers_;
  vst3::uint64 lastInterval_ = 0;
  vst3::uint32 refs_ = 1;
};

// One plug-in instance whose editor the host shows, either format.
class EditorHost {
 public:
  virtual ~EditorHost() = default;
  virtual const char* Name() const = 0;
  // Whether the plug-in announces an editor of 702 x 436 for X11 hosts.
  virtual bool AnnouncesEditor() = 0;
  virtual bool Open(XWindow parent) = 0;
  virtual void Close() = 0;
  // One round of what the host's event loop does for the editor.
  virtual void Pump() = 0;
  // The host's view of a parameter, normalized.
  virtual double Param(int index) = 0;
  virtual void SetParam(int index, double normalized) = 0;
  // A saved state with every parameter at `normalized`, restored the way
  // the format's hosts restore a session.
  virtual void RestoreState(const std::array<double, kNumEffectParams>& normalized) = 0;
  // How often the plug-in has told the host of a change so far: automation
  // and edits, requests to read values again or to flush, port writes.
  virtual int Notices() = 0;
  // The size the plug-in reports for its editor window (VST2 effEditGetRect,
  // VST3 getSize, CLAP get_size, LV2 its last ui:resize).
  virtual bool ReportedSize(int* width, int* height) = 0;
  // The host resized the editor's window to width x height and says so the
  // format's way (VST3 onSize, CLAP adjust_size and set_size, LV2 the UI's
  // ui:resize); VST2 has no such call: the editor follows the window.
  virtual void HostResized(int, int) {}
  // The host's side of the editor's request for a window of width x height
  // (audioMasterSizeWindow, resizeView, request_resize, ui:resize): a host
  // that agrees resizes its window and answers true. Unset: refused.
  std::function<bool(int, int)> resizeRequest;
};

// The state the VST3 component and the CLAP plug-in save, with every
// parameter at `normalized`: the plain values as little-endian doubles,
// then the host-bypass flag (off) as a 32-bit integer.
std::vector<uint8_t> SavedStateBytes(const std::array<double, kNumEffectParams>& normalized);

std::unique_ptr<EditorHost> MakeVst2Host();
std::unique_ptr<EditorHost> MakeVst3Host(RunLoopFrame* frame);

// A steady clock in milliseconds, for host loops.
int64_t NowMs();

// Pumps the editor (and the host display) for about `ms` milliseconds.
void PumpFor(EditorHost& host, HostDisplay& display, int ms);

// The same editor built in-process on the off-screen backend: what the
// window must show for a set of normalized parameter values.
class ReferenceEditor {
 public:
  ReferenceEditor();
  ~ReferenceEditor();
  // B, G, R per pixel of the whole editor at these values.
  std::vector<uint8_t> Pixels(const std::array<double, kNumEffectParams>& normalized);
  // The control's rectangle at a list position (backdrop 0, bypass switch 1,
  // mic 2, size 3, character 4, output 5).
  void ControlRect(int index, int* left, int* top, int* right, int* bottom);
  // The plug-in's defaults, normalized.
  std::array<double, kNumEffectParams> Defaults();
  // Draws at this many screen pixels per editor pixel from now on; Pixels
  // then covers the scaled surface.
  void SetScale(double scale);
  // Draws as a window of width x height shows it; Pixels covers the window.
  void SetWindowSize(int width, int height);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// B, G, R per pixel of a PNG file (empty when it cannot be read).
std::vector<uint8_t> ReadPngPixels(const std::string& path);

// How many of the bytes differ, for messages.
int CountDifferences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);
