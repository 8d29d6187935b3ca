#include "framework/graphics/x11/IGraphicsX11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/graphics/IControl.h"
#include "framework/plugbase/IFxBase.h"
#include "pix/PIX_SysBitmap.h"

namespace {

// Xlib reports protocol errors (a host that destroyed its window before
// closing the editor makes every later request on our window fail) through
// one process-wide handler whose default ends the process. Every entry into
// this file that talks to the server traps errors for its own connection and
// hands any other connection's errors to the handler that was installed
// before, so the host's own handling is untouched outside our calls. Our
// handler stays installed while any thread is inside such a call (two
// editors driven by stand-in threads may overlap); which connection a thread
// is working on is that thread's own.
std::mutex gTrapMutex;
int gTrapDepth = 0;  // guarded by gTrapMutex
std::atomic<XErrorHandler> gPreviousHandler{nullptr};
thread_local Display* tTrappedDisplay = nullptr;  // this thread's connection
thread_local int tTrappedErrors = 0;

int TrapError(Display* display, XErrorEvent* error) {
  if (display == tTrappedDisplay) {
    ++tTrappedErrors;
    return 0;
  }
  const XErrorHandler previous = gPreviousHandler.load();
  return previous ? previous(display, error) : 0;
}

class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display) : outerDisplay_(tTrappedDisplay) {
    tTrappedDisplay = display;
    std::lock_guard<std::mutex> lock(gTrapMutex);
    if (gTrapDepth++ == 0) gPreviousHandler.store(XSetErrorHandler(TrapError));
  }
  ~ErrorTrap() {
    {
      std::lock_guard<std::mutex> lock(gTrapMutex);
      if (--gTrapDepth == 0) XSetErrorHandler(gPreviousHandler.load());
    }
    tTrappedDisplay = outerDisplay_;
  }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

 private:
  Display* outerDisplay_;
};

// The drawing surface's pixels are B, G, R, A bytes: on a little-endian
// machine exactly a 32-bit-per-pixel TrueColor visual with these masks, so
// the surface goes to the server without conversion (the alpha byte is
// padding there).
bool SurfaceMatchesVisual(const Visual* visual, int depth) {
  return visual && visual->c_class == TrueColor && (depth == 24 || depth == 32) &&
         visual->red_mask == 0xFF0000 && visual->green_mask == 0x00FF00 &&
         visual->blue_mask == 0x0000FF;
}

// X reports the button state before the event; Windows mouse messages carry
// it after. `pressed` and `released` turn the one into the other.
MouseModifiers ModifiersFrom(unsigned state, unsigned pressed = 0, unsigned released = 0) {
  const unsigned buttons = (state | pressed) & ~released;
  MouseModifiers mods;
  mods.left = (buttons & Button1Mask) != 0;
  mods.right = (buttons & Button3Mask) != 0;
  mods.shift = (state & ShiftMask) != 0;
  mods.control = (state & ControlMask) != 0;
  mods.alt = (state & Mod1Mask) != 0;
  return mods;
}

unsigned ButtonMask(unsigned button) {
  switch (button) {
    case Button1: return Button1Mask;
    case Button2: return Button2Mask;
    case Button3: return Button3Mask;
    default: return 0;
  }
}

// The screen's scale as desktops publish it for X11 programs: GDK_SCALE (a
// whole factor set for the session), else the Xft.dpi resource of the root
// window over the 96 dpi of scale 1. 0 when neither says anything usable.
double SystemScale(Display* d) {
  if (const char* gdk = std::getenv("GDK_SCALE")) {
    char* end = nullptr;
    const double v = std::strtod(gdk, &end);
    if (end != gdk && *end == '\0' && v >= 1.0 && v <= 3.0) return v;
  }
  const char* resources = XResourceManagerString(d);
  if (!resources) return 0.0;
  const std::string text(resources);
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.compare(0, 8, "Xft.dpi:") != 0) continue;
    char* stop = nullptr;
    const double dpi = std::strtod(line.c_str() + 8, &stop);
    if (stop != line.c_str() + 8 && dpi >= 48.0 && dpi <= 1000.0) return dpi / 96.0;
  }
  return 0.0;
}

// Window pixels per unit of the host's toolkit, for a parent window the
// host made with GTK 3 (a GdkWindow of this process): the window scale GDK
// has for it (GDK_SCALE, or the desktop's setting). GTK counts an embedded
// window's size hints, and the sizes an LV2 UI reports, in those units, and
// makes the window that many times as large. Looked up by name in the
// process, so a host without GTK 3 (Qt, GTK 2, none) loads nothing and
// counts in pixels: 0 then, for "not a toolkit window". All three functions
// must come from one library: a GTK 2 host that also loaded GTK 3 has two
// of some of them.
int ToolkitUnitPixels(::Window parent) {
  using DisplayGetDefault = void* (*)();
  using LookupForDisplay = void* (*)(void*, unsigned long);
  using ScaleFactor = int (*)(void*);
  void* const symbols[] = {dlsym(RTLD_DEFAULT, "gdk_display_get_default"),
                           dlsym(RTLD_DEFAULT, "gdk_x11_window_lookup_for_display"),
                           dlsym(RTLD_DEFAULT, "gdk_window_get_scale_factor")};
  void* library = nullptr;
  for (void* symbol : symbols) {
    Dl_info info;
    if (!symbol || !dladdr(symbol, &info) || (library && info.dli_fbase != library)) return 0;
    library = info.dli_fbase;
  }
  const auto getDefault = reinterpret_cast<DisplayGetDefault>(symbols[0]);
  const auto lookup = reinterpret_cast<LookupForDisplay>(symbols[1]);
  const auto scaleOf = reinterpret_cast<ScaleFactor>(symbols[2]);
  void* display = getDefault();
  void* window = display ? lookup(display, parent) : nullptr;
  if (!window) return 0;
  const int scale = scaleOf(window);
  return scale >= 1 && scale <= 8 ? scale : 1;
}

// Tells an embedder that reads the window's size hints (GTK's socket does)
// the size the editor asks for, in the embedder's units.
void TellSizeHints(Display* d, ::Window window, int width, int height, int unitPixels) {
  XSizeHints* hints = XAllocSizeHints();
  if (!hints) return;
  hints->flags = PBaseSize;
  hints->base_width = std::max(1, (width + unitPixels / 2) / unitPixels);
  hints->base_height = std::max(1, (height + unitPixels / 2) / unitPixels);
  XSetWMNormalHints(d, window, hints);
  XFree(hints);
}

// The double-click box and time of the Windows defaults (4 x 4 pixels,
// 500 ms), which X leaves to each toolkit.
constexpr int kDoubleClickDistance = 2;
constexpr Time kDoubleClickMs = 500;

// No key events: the window never takes the keyboard (it offers no
// value-entry box), and a key pressed over it goes to the host's window that
// has the focus, read the way the host reads its own keys. Selecting them
// here would stop them on their way up to the host.
constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            LeaveWindowMask | StructureNotifyMask;

// A parent window at least this part of the size asked for, on each side,
// is taken as the size the host gives the editor when the window opens; a
// smaller one is a container the host has not sized yet.
constexpr int kParentShareAtOpen = 2;

// How often a parent may come back with the same gap right after the
// editor followed it before it is taken for a host that follows the editor.
constexpr int kChaseRounds = 2;

}  // namespace

struct IGraphicsX11::Window {
  Display* display = nullptr;
  ::Window window = 0;
  ::Window parent = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  Cursor blankCursor = 0;
  int width = 0, height = 0;              // the window's size as last made or reported
  int parentWidth = 0, parentHeight = 0;  // the parent's, likewise
  int toolkitUnitPixels = 0;              // the parent's toolkit's unit; 0: no toolkit's window
  int hintedWidth = 0, hintedHeight = 0;  // the size in the size hints, in pixels
  // Following the parent's size: the gap the parent had when the editor
  // last followed it, how often in a row it came back the same, and whether
  // the parent was found to follow the editor instead.
  bool followedParent = false;
  int followGapWidth = 0, followGapHeight = 0;
  int sameGapFollows = 0;
  bool parentFollowsChild = false;
  bool destroyed = false;     // the server destroyed it with the host's window
  bool leaveTracked = false;  // a hover was routed; the next leave is routed too
  // The last left press, for double clicks; a double click clears it.
  Time lastPressTime = 0;
  int lastPressX = 0, lastPressY = 0;
  bool lastPressValid = false;
  // Exposed area collected until the last expose of a series.
  IRect exposed;
};

IGraphicsX11::IGraphicsX11(IFxBase* plugin, int width, int height, int frameRate)
    : IGraphics(plugin, width, height, frameRate) {
  SetGripShown(GripShown::Yes);
}

void IGraphicsX11::GetUserSettingsFolder(std::string& folder) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') {
    folder = config;
    return;
  }
  const char* home = std::getenv("HOME");
  folder = home && home[0] == '/' ? std::string(home) + "/.config" : std::string();
}

IGraphicsX11::~IGraphicsX11() {
  StopStandInDriver();
  CloseEditorWindow();
}

void* IGraphicsX11::GetEditorWindow() {
  return window_ ? reinterpret_cast<void*>(static_cast<uintptr_t>(window_->window)) : nullptr;
}

int IGraphicsX11::EventDescriptor() const {
  return window_ ? ConnectionNumber(window_->display) : -1;
}

void* IGraphicsX11::OpenEditorWindow(void* parentWindow) {
  const ::Window parent = static_cast<::Window>(reinterpret_cast<uintptr_t>(parentWindow));
  if (parent == 0) return nullptr;
  StopStandInDriver();
  int x = 0, y = 0;
  if (window_) {
    // Reopening into a (possibly new) parent keeps the place and size.
    ErrorTrap trap(window_->display);
    XWindowAttributes old;
    if (!window_->destroyed && XGetWindowAttributes(window_->display, window_->window, &old)) {
      x = old.x, y = old.y;
    }
    CloseEditorWindow();
  }

  auto w = std::make_unique<Window>();
  w->parent = parent;
  w->display = XOpenDisplay(nullptr);
  if (!w->display) return nullptr;
  Display* d = w->display;
  // Known before the first size is told to the host.
  w->toolkitUnitPixels = ToolkitUnitPixels(parent);
  hostUnitPixels_ = std::max(1, w->toolkitUnitPixels);
  if (const double scale = SystemScale(d); scale > 0.0) FollowSystemScale(scale);
  {
    ErrorTrap trap(d);
    tTrappedErrors = 0;
    const int screen = DefaultScreen(d);
    w->visual = DefaultVisual(d, screen);
    w->depth = DefaultDepth(d, screen);
    XWindowAttributes parentAttributes;
    const bool parentOk = XGetWindowAttributes(d, parent, &parentAttributes) != 0;
    if (parentOk) {
      // A host that made its window another size than asked for (its own
      // idea of the screen's scale) gets the editor fitted to it.
      w->parentWidth = parentAttributes.width;
      w->parentHeight = parentAttributes.height;
      if (x == 0 && y == 0 && w->parentWidth * kParentShareAtOpen >= EditorWindowWidth() &&
          w->parentHeight * kParentShareAtOpen >= EditorWindowHeight()) {
        SetWindowSize(w->parentWidth, w->parentHeight);
      } else {
        SetWindowSize(EditorWindowWidth(), EditorWindowHeight());
      }
    }
    const int width = WindowWidth(), height = WindowHeight();
    w->width = width;
    w->height = height;
    if (parentOk && SurfaceMatchesVisual(w->visual, w->depth)) {
      XSetWindowAttributes attributes = {};
      // No background: the surface covers the window, and a background fill
      // before each expose would flicker.
      attributes.background_pixmap = None;
      attributes.border_pixel = 0;
      attributes.colormap = DefaultColormap(d, screen);
      attributes.event_mask = kEventMask;
      w->window = XCreateWindow(d, parent, x, y, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), 0, w->depth, InputOutput, w->visual,
                                CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask,
                                &attributes);
      XSync(d, False);
    }
    if (w->window && tTrappedErrors == 0) {
      // XEmbed client: protocol version 0, mapped. The window is created
      // inside the host's window already, so it maps itself.
      const Atom info = XInternAtom(d, "_XEMBED_INFO", False);
      const long data[2] = {0, 1};
      XChangeProperty(d, w->window, info, info, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(data), 2);
      XStoreName(d, w->window, Plugin() ? Plugin()->EffectName() : "");
      if (w->toolkitUnitPixels > 0) {
        w->hintedWidth = EditorWindowWidth();
        w->hintedHeight = EditorWindowHeight();
        TellSizeHints(d, w->window, w->hintedWidth, w->hintedHeight, w->toolkitUnitPixels);
      }
      w->gc = XCreateGC(d, w->window, 0, nullptr);
      // The host resizing its window is a size given to the editor.
      XSelectInput(d, parent, StructureNotifyMask);
      XMapWindow(d, w->window);
      XSync(d, False);
    }
    if (!w->window || tTrappedErrors != 0) {
      if (w->window) XDestroyWindow(d, w->window);
      if (w->gc) XFreeGC(d, w->gc);
      XSync(d, False);
      w->window = 0;
    }
  }
  if (!w->window) {
    XCloseDisplay(d);
    return nullptr;
  }
  window_ = std::move(w);
  w.reset();
  for (int i = 0; i < NumControls(); ++i) GetControl(i)->MarkDirty(InformPlugin::No);
  // The first redraw check paints at once.
  lastTick_ = std::chrono::steady_clock::time_point{};
  return GetEditorWindow();
}

void IGraphicsX11::CloseEditorWindow() {
  StopStandInDriver();
  if (!window_) return;
  std::unique_ptr<Window> w = std::move(window_);
  cursorHidden_ = false;
  {
    ErrorTrap trap(w->display);
    if (w->blankCursor) XFreeCursor(w->display, w->blankCursor);
    if (w->gc) XFreeGC(w->display, w->gc);
    if (!w->destroyed) XDestroyWindow(w->display, w->window);
    XSync(w->display, True);
  }
  XCloseDisplay(w->display);
}

void IGraphicsX11::WindowSizeChanged() {
  if (!window_ || window_->destroyed) return;
  Window& w = *window_;
  ErrorTrap trap(w.display);
  if (w.toolkitUnitPixels > 0 &&
      (w.hintedWidth != EditorWindowWidth() || w.hintedHeight != EditorWindowHeight())) {
    // Only a new size: each change makes the embedder size the window again.
    w.hintedWidth = EditorWindowWidth();
    w.hintedHeight = EditorWindowHeight();
    TellSizeHints(w.display, w.window, w.hintedWidth, w.hintedHeight, w.toolkitUnitPixels);
  }
  if (w.width != WindowWidth() || w.height != WindowHeight()) {
    XResizeWindow(w.display, w.window, static_cast<unsigned>(WindowWidth()),
                  static_cast<unsigned>(WindowHeight()));
    // An XEmbed embedder redirects the request and decides later, or never:
    // until a ConfigureNotify says otherwise the window keeps the size it
    // has, and the editor is fitted to that.
    XWindowAttributes now;
    if (XGetWindowAttributes(w.display, w.window, &now)) {
      w.width = now.width;
      w.height = now.height;
    }
    if (w.width != WindowWidth() || w.height != WindowHeight()) {
      SetWindowSize(w.width, w.height);
      return;
    }
  }
  // The editor moved inside the window, or the window changed: all of it is
  // painted again.
  XClearArea(w.display, w.window, 0, 0, 0, 0, True);
  XFlush(w.display);
}

bool IGraphicsX11::PresentWindowArea(const IRect& windowArea) {
  PIX_SysBitmap* surface = DrawSurface();
  if (!window_ || window_->destroyed || !surface || !surface->PixelData()) return false;
  const PIX_Rect area = PIX_ClipRect(windowArea, PIX_BoundsOf(*surface));
  if (area.HasNoArea()) return true;
  Display* d = window_->display;
  ErrorTrap trap(d);
  // An image header around the surface's own pixels; nothing is copied on
  // this side.
  XImage* image = XCreateImage(
      d, window_->visual, static_cast<unsigned>(window_->depth), ZPixmap, 0,
      reinterpret_cast<char*>(surface->PixelData()), static_cast<unsigned>(surface->Width()),
      static_cast<unsigned>(surface->Height()), 32, surface->RowSpan() * 4);
  if (!image) return false;
  image->byte_order = LSBFirst;
  XPutImage(d, window_->window, window_->gc, image, area.left, area.top, area.left, area.top,
            static_cast<unsigned>(area.Width()), static_cast<unsigned>(area.Height()));
  image->data = nullptr;  // the surface's pixels are not Xlib's to free
  XDestroyImage(image);
  XFlush(d);
  ++presentCount_;
  return true;
}

void IGraphicsX11::HideCursorForDrag() {
  if (!window_ || cursorHidden_) return;
  Display* d = window_->display;
  ErrorTrap trap(d);
  ::Window root, child;
  int rootX, rootY, x, y;
  unsigned mask;
  if (!XQueryPointer(d, window_->window, &root, &child, &rootX, &rootY, &x, &y, &mask)) return;
  savedCursorX_ = x;
  savedCursorY_ = y;
  if (!window_->blankCursor) {
    static const char kEmpty[1] = {0};
    Pixmap pixmap = XCreateBitmapFromData(d, window_->window, kEmpty, 1, 1);
    XColor black = {};
    window_->blankCursor = XCreatePixmapCursor(d, pixmap, pixmap, &black, &black, 0, 0);
    XFreePixmap(d, pixmap);
  }
  XDefineCursor(d, window_->window, window_->blankCursor);
  XFlush(d);
  cursorHidden_ = true;
}

void IGraphicsX11::RestoreCursorAfterDrag() {
  if (!window_ || !cursorHidden_) return;
  Display* d = window_->display;
  ErrorTrap trap(d);
  XWarpPointer(d, None, window_->window, 0, 0, 0, 0, savedCursorX_, savedCursorY_);
  XUndefineCursor(d, window_->window);
  // A round trip, not a flush: the pointer is back once the drag has ended,
  // before anyone (the host, another client) asks the server where it is.
  XSync(d, False);
  cursorHidden_ = false;
}

void IGraphicsX11::DispatchPendingEvents() {
  if (!window_) return;
  ErrorTrap trap(window_->display);
  // A handler may close the window (the host's window went away).
  while (window_ && XPending(window_->display) > 0) {
    XEvent event;
    XNextEvent(window_->display, &event);
    HandleEvent(&event);
  }
}

void IGraphicsX11::RedrawTick() {
  if (!window_ || window_->destroyed) return;
  IRect dirty;
  if (!CollectDirtyRect(dirty)) return;
  RedrawRect(dirty);
}

void IGraphicsX11::Idle() {
  StopStandInDriver();
  IdleNow();
}

// How long a VST2 host may take between opening the editor and its first
// effEditIdle before the stand-in driver takes over; hosts that call it do
// so within a few redraw periods.
constexpr std::chrono::milliseconds kHostIdleGrace{250};

void IGraphicsX11::StartStandInDriver() {
  if (!window_ || standIn_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(standInMutex_);
    standInStop_ = false;
  }
  standIn_ = std::thread(&IGraphicsX11::RunStandInDriver, this, EventDescriptor());
}

void IGraphicsX11::StopStandInDriver() {
  if (!standIn_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(standInMutex_);
    standInStop_ = true;
  }
  standInWake_.notify_all();
  standIn_.join();
}

// The stand-in driver's thread. Until the grace time is over it touches
// nothing; then it waits on the connection for at most one redraw period at a
// time and drives the window like the host's idle calls would.
void IGraphicsX11::RunStandInDriver(int descriptor) {
  std::unique_lock<std::mutex> lock(standInMutex_);
  if (standInWake_.wait_for(lock, kHostIdleGrace, [this] { return standInStop_; })) return;
  while (!standInStop_) {
    lock.unlock();
    pollfd wait{descriptor, POLLIN, 0};
    poll(&wait, 1, TimerPeriodMs());
    lock.lock();
    if (standInStop_) break;
    lock.unlock();
    IdleNow();
    lock.lock();
  }
}

void IGraphicsX11::IdleNow() {
  DispatchPendingEvents();
  const auto now = std::chrono::steady_clock::now();
  if (now - lastTick_ >= std::chrono::milliseconds(TimerPeriodMs())) {
    lastTick_ = now;
    RedrawTick();
  }
}

void IGraphicsX11::HandleEvent(const void* xevent) {
  const XEvent& event = *static_cast<const XEvent*>(xevent);
  if (event.type == ConfigureNotify && event.xconfigure.window == window_->parent &&
      event.xconfigure.event == window_->parent) {
    HandleParentConfigure(xevent);
    return;
  }
  if (event.xany.window != window_->window) return;
  switch (event.type) {
    case Expose: HandleExpose(xevent); break;
    case ButtonPress: HandleButtonPress(xevent); break;
    case ButtonRelease: HandleButtonRelease(xevent); break;
    case MotionNotify: HandleMotion(xevent); break;
    case ConfigureNotify:
      if (event.xconfigure.window == window_->window) HandleConfigure(xevent);
      break;
    case LeaveNotify:
      if (window_->leaveTracked && event.xcrossing.mode == NotifyNormal) {
        window_->leaveTracked = false;
        RouteMouseLeave();
      }
      break;
    case DestroyNotify: window_->destroyed = true; break;
    default: break;
  }
}

void IGraphicsX11::HandleExpose(const void* xevent) {
  const XExposeEvent& e = static_cast<const XEvent*>(xevent)->xexpose;
  const IRect r{e.x, e.y, e.x + e.width, e.y + e.height};
  IRect& acc = window_->exposed;
  acc = acc.Union(r);
  if (e.count == 0) {
    const IRect area = acc;
    acc = IRect{};
    RedrawWindowArea(area);
  }
}

// The host resized the editor's window: the editor fits itself in.
void IGraphicsX11::HandleConfigure(const void* xevent) {
  const XConfigureEvent& e = static_cast<const XEvent*>(xevent)->xconfigure;
  Window& w = *window_;
  if (e.width == w.width && e.height == w.height) return;
  const int unit = w.toolkitUnitPixels;
  if (unit > 1 && std::abs(e.width * unit - w.parentWidth) <= unit &&
      std::abs(e.height * unit - w.parentHeight) <= unit) {
    // GTK's socket sizes the window it embeds in its own units after it
    // resized itself, and does not always follow with the size in pixels:
    // the window fills the socket's window, as asked.
    w.width = w.parentWidth;
    w.height = w.parentHeight;
    XResizeWindow(w.display, w.window, static_cast<unsigned>(w.width),
                  static_cast<unsigned>(w.height));
    SetWindowSize(w.width, w.height);
    return;
  }
  w.width = e.width;
  w.height = e.height;
  SetWindowSize(e.width, e.height);
}

// The host resized the window the editor is in: the editor fills it.
void IGraphicsX11::HandleParentConfigure(const void* xevent) {
  const XConfigureEvent& e = static_cast<const XEvent*>(xevent)->xconfigure;
  Window& w = *window_;
  if (e.width == w.parentWidth && e.height == w.parentHeight) return;
  w.parentWidth = e.width;
  w.parentHeight = e.height;
  if (w.parentFollowsChild) return;
  // A host that sizes its window after the editor's, with a margin of its
  // own (Ardour's VST2 frame, 6 pixels taller), answers every step the
  // editor takes towards it with another, without end. The same gap again
  // right after the editor followed is such a host: from then on the editor
  // keeps the size it asks for, and the host's window settles around it.
  const int gapWidth = e.width - w.width, gapHeight = e.height - w.height;
  const bool sameGap = w.followedParent && (gapWidth != 0 || gapHeight != 0) &&
                       gapWidth == w.followGapWidth && gapHeight == w.followGapHeight;
  w.sameGapFollows = sameGap ? w.sameGapFollows + 1 : 0;
  if (w.sameGapFollows >= kChaseRounds) {
    w.parentFollowsChild = true;
    SetWindowSize(EditorWindowWidth(), EditorWindowHeight());
    return;
  }
  w.followedParent = true;
  w.followGapWidth = gapWidth;
  w.followGapHeight = gapHeight;
  SetWindowSize(e.width, e.height);
}

void IGraphicsX11::HandleButtonPress(const void* xevent) {
  const XButtonEvent& e = static_cast<const XEvent*>(xevent)->xbutton;
  if (e.button == Button4 || e.button == Button5) {
    // One wheel step is one notch (a Windows delta of 120).
    WindowMouseWheel(e.x, e.y, ModifiersFrom(e.state), e.button == Button4 ? 1 : -1);
    return;
  }
  if (e.button != Button1 && e.button != Button2 && e.button != Button3) return;
  const MouseModifiers mods = ModifiersFrom(e.state, ButtonMask(e.button));
  Window& w = *window_;
  if (e.button == Button1) {
    const bool second = w.lastPressValid && e.time - w.lastPressTime <= kDoubleClickMs &&
                        std::abs(e.x - w.lastPressX) <= kDoubleClickDistance &&
                        std::abs(e.y - w.lastPressY) <= kDoubleClickDistance;
    if (second) {
      // The press is held by the server's implicit grab until release, so a
      // double click routed as a press keeps its drags like any press.
      w.lastPressValid = false;
      WindowDoubleClick(e.x, e.y, mods);
      return;
    }
    w.lastPressValid = true;
    w.lastPressTime = e.time;
    w.lastPressX = e.x;
    w.lastPressY = e.y;
  }
  // The keyboard stays where it is: a press neither takes the focus nor
  // asks the embedder for it.
  WindowMouseDown(e.x, e.y, mods);
}

void IGraphicsX11::HandleButtonRelease(const void* xevent) {
  const XButtonEvent& e = static_cast<const XEvent*>(xevent)->xbutton;
  if (e.button != Button1 && e.button != Button3) return;
  WindowMouseUp(e.x, e.y, ModifiersFrom(e.state, 0, ButtonMask(e.button)));
}

void IGraphicsX11::HandleMotion(const void* xevent) {
  XEvent latest = *static_cast<const XEvent*>(xevent);
  // Only the newest position of a run of moves matters (drag deltas are
  // measured from the last routed point, so nothing is lost); a move is
  // never taken from beyond a press or release.
  Display* d = window_->display;
  XEvent next;
  while (XEventsQueued(d, QueuedAlready) > 0) {
    XPeekEvent(d, &next);
    if (next.type != MotionNotify || next.xmotion.window != window_->window) break;
    XNextEvent(d, &latest);
  }
  const XMotionEvent& e = latest.xmotion;
  if (e.state & (Button1Mask | Button3Mask)) {
    WindowMouseDrag(e.x, e.y, ModifiersFrom(e.state));
  } else if (WindowMouseHover(e.x, e.y, ModifiersFrom(e.state))) {
    window_->leaveTracked = true;
  }
}
