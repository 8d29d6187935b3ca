// IGraphicsWin: the window, its class, the timer, painting and input.
#include "framework/graphics/win/IGraphicsWin.h"

#include <commctrl.h>
#include <windowsx.h>

#include "framework/graphics/EditorKey.h"
#include "framework/graphics/IControl.h"
#include "framework/plugbase/HostCallGuard.h"
#include "framework/plugbase/IFxBase.h"
#include "framework/plugbase/ModuleHandle.h"
#include "pix/PIX_SysBitmap.h"

namespace {
constexpr char kClassName[] = "IFxWndClass";

// Process-wide (per module): hosts open and close editor windows on their
// user-interface thread only, so these need no lock.
int g_openWindows = 0;
bool g_classRegistered = false;
// The frame rate the window procedure starts its timer with: set from the
// editor being opened just before its window is created.
double g_timerFrameRate = 25.0;

// Gives the class back once no window of ours is left. Windows refuses to
// unregister a class while one of its windows still exists (a window whose
// parent is being destroyed is in that state), so a refused attempt is made
// again at the next close.
void ReleaseClassIfUnused() {
  if (g_openWindows == 0 && g_classRegistered &&
      UnregisterClassA(kClassName, IGraphicsWin::ModuleInstance())) {
    g_classRegistered = false;
  }
}

bool RegisterWindowClass(WNDPROC proc) {
  if (g_classRegistered) return true;
  WNDCLASSA wc = {};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.hInstance = IGraphicsWin::ModuleInstance();
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.lpszClassName = kClassName;
  g_classRegistered = RegisterClassA(&wc) != 0;
  return g_classRegistered;
}

MouseModifiers ModifiersOf(WPARAM wp) {
  MouseModifiers m;
  m.left = (wp & MK_LBUTTON) != 0;
  m.right = (wp & MK_RBUTTON) != 0;
  m.shift = (wp & MK_SHIFT) != 0;
  m.control = (wp & MK_CONTROL) != 0;
  m.alt = GetKeyState(VK_MENU) < 0;
  return m;
}

// The editor's key code for a virtual key, or -1 when the editor has no use
// for it. Space, digits and letters are their characters; lower-case letters
// map like upper-case ones, as some hosts forward characters instead of
// virtual keys.
int EditorKeyFor(WPARAM vk) {
  switch (vk) {
    case VK_UP: return EditorKeyCode(EditorKey::Up);
    case VK_DOWN: return EditorKeyCode(EditorKey::Down);
    case VK_LEFT: return EditorKeyCode(EditorKey::Left);
    case VK_RIGHT: return EditorKeyCode(EditorKey::Right);
    default: return EditorKeyCodeForCharacter(vk);
  }
}

IRect FromRect(const RECT& r) { return IRect{r.left, r.top, r.right, r.bottom}; }

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif
#ifndef WM_DPICHANGED_AFTERPARENT
#define WM_DPICHANGED_AFTERPARENT 0x02E3
#endif

// The window's dots per inch, per monitor where Windows knows that (10,
// version 1607 on), else the system's; 0 when neither can be asked. Looked up
// at run time so that the module still loads on older Windows.
UINT WindowDpi(HWND window) {
  HMODULE user = GetModuleHandleA("user32.dll");
  if (user && window) {
    using ForWindow = UINT(WINAPI*)(HWND);
    if (auto forWindow = reinterpret_cast<ForWindow>(
            reinterpret_cast<void*>(GetProcAddress(user, "GetDpiForWindow")))) {
      if (const UINT dpi = forWindow(window)) return dpi;
    }
  }
  HDC screen = GetDC(nullptr);
  if (!screen) return 0;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? UINT(dpi) : 0;
}
}  // namespace

IGraphicsWin::IGraphicsWin(IFxBase* plugin, int width, int height, int frameRate)
    : IGraphics(plugin, width, height, frameRate), instance_(ModuleInstance()) {
  SetGripShown(GripShown::Yes);
}

IGraphicsWin::~IGraphicsWin() { CloseEditorWindow(); }

HINSTANCE IGraphicsWin::ModuleInstance() { return static_cast<HINSTANCE>(ModuleHandle()); }

int IGraphicsWin::OpenWindowCount() { return g_openWindows; }

void* IGraphicsWin::OpenEditorWindow(void* parentWindow) {
  HWND parent = static_cast<HWND>(parentWindow);
  parentWindow_ = parent;
  // The screen's scale where the host has not given one: the parent's DPI.
  if (const UINT dpi = WindowDpi(parent)) FollowSystemScale(dpi / 96.0);
  int x = 0, y = 0, w = WindowWidth(), h = WindowHeight();
  if (window_) {
    // A child's position counts from its parent's client area, so the new
    // parent is measured there: its frame must not shift the editor.
    POINT parentOrigin = {0, 0};
    RECT ownRect = {};
    ClientToScreen(parent, &parentOrigin);
    GetWindowRect(window_, &ownRect);
    CloseEditorWindow();
    x = ownRect.left - parentOrigin.x;
    y = ownRect.top - parentOrigin.y;
  }
  ++g_openWindows;
  if (!RegisterWindowClass(&IGraphicsWin::WindowProc)) {
    --g_openWindows;
    return nullptr;
  }
  g_timerFrameRate = FrameRate();
  HWND created = CreateWindowExA(0, kClassName, "IFx", WS_CHILD | WS_VISIBLE, x, y, w, h, parent,
                                 nullptr, instance_, this);
  if (!created) {
    --g_openWindows;
    ReleaseClassIfUnused();
    return nullptr;
  }
  window_ = created;
  for (int i = 0; i < NumControls(); ++i) GetControl(i)->MarkDirty(InformPlugin::No);
  if (TooltipsEnabled()) SetupTooltips();
  return window_;
}

void IGraphicsWin::CloseEditorWindow() {
  if (window_) {
    if (tooltip_) {
      DestroyWindow(tooltip_);
      tooltip_ = nullptr;
    }
    tooltipShown_ = false;
    tooltipControl_ = -1;
    HWND closing = window_;
    DestroyWindow(closing);
    // WM_NCDESTROY did the bookkeeping unless the window could not be
    // destroyed at all.
    if (window_ == closing) WindowDestroyed();
  }
  ReleaseClassIfUnused();
}

void IGraphicsWin::WindowDestroyed() {
  // The box went with the window (a child of it): nothing may be read from
  // it, and a reopened window starts idle.
  entryBox_ = nullptr;
  editedControl_ = nullptr;
  editedParam_ = nullptr;
  entryBoxProc_ = nullptr;
  entryState_ = EntryIdle;
  if (entryFont_) {
    DeleteObject(entryFont_);
    entryFont_ = nullptr;
  }
  if (tooltip_) {
    DestroyWindow(tooltip_);
    tooltip_ = nullptr;
  }
  tooltipShown_ = false;
  tooltipControl_ = -1;
  if (cursorHidden_) RestoreCursorAfterDrag();
  window_ = nullptr;
  --g_openWindows;
  ReleaseClassIfUnused();
}

void IGraphicsWin::WindowSizeChanged() {
  if (!window_) return;
  RECT client = {};
  GetClientRect(window_, &client);
  if (client.right != WindowWidth() || client.bottom != WindowHeight()) {
    SetWindowPos(window_, nullptr, 0, 0, WindowWidth(), WindowHeight(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(window_, nullptr, FALSE);
}

bool IGraphicsWin::PresentWindowArea(const IRect& windowArea) {
  if (!window_) return false;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window_, &ps);
  PIX_SysBitmap* surface = DrawSurface();
  if (dc && surface && surface->DeviceContext()) {
    // Cut to the surface first: a far area's extent does not fit BitBlt's ints.
    const PIX_Rect area = PIX_ClipRect(windowArea, PIX_BoundsOf(*surface));
    if (!area.HasNoArea()) {
      BitBlt(dc, area.left, area.top, int(area.Width()), int(area.Height()),
             static_cast<HDC>(surface->DeviceContext()), area.left, area.top, SRCCOPY);
    }
  }
  EndPaint(window_, &ps);
  return true;
}

void IGraphicsWin::ResizeEditor(int width, int height) {
  if (width == Width() && height == Height()) return;
  // The windows grow by what the editor grows on screen: at a scale other
  // than 1 that is the difference of the scaled sizes, not of the logical ones.
  const int oldWidth = EditorWindowWidth(), oldHeight = EditorWindowHeight();
  IGraphics::ResizeEditor(width, height);
  if (!window_) return;
  const int dw = EditorWindowWidth() - oldWidth, dh = EditorWindowHeight() - oldHeight;
  auto grow = [dw, dh](HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    SetWindowPos(w, nullptr, 0, 0, r.right - r.left + dw, r.bottom - r.top + dh,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  };
  auto isPlainChild = [](HWND w) {
    const LONG style = GetWindowLongA(w, GWL_STYLE);
    const LONG exStyle = GetWindowLongA(w, GWL_EXSTYLE);
    return (style & WS_CHILD) && !(exStyle & WS_EX_MDICHILD);
  };
  HWND parent = nullptr, grandparent = nullptr;
  if (isPlainChild(window_)) {
    parent = GetParent(window_);
    if (parent && isPlainChild(parent)) grandparent = GetParent(parent);
  }
  grow(window_);
  // A VST3 host resizes its own frame; a VST2 host's windows are grown here.
  if (Plugin() && Plugin()->GetPluginFormat() != PluginFormat::VST3) {
    if (parent) grow(parent);
    if (grandparent) grow(grandparent);
  }
  InvalidateRect(window_, nullptr, FALSE);
}

void IGraphicsWin::HideCursorForDrag() {
  if (cursorHidden_) return;
  POINT p;
  if (GetCursorPos(&p)) {
    savedCursorX_ = p.x;
    savedCursorY_ = p.y;
  }
  ShowCursor(FALSE);
  cursorHidden_ = true;
}

void IGraphicsWin::RestoreCursorAfterDrag() {
  if (!cursorHidden_) return;
  SetCursorPos(savedCursorX_, savedCursorY_);
  ShowCursor(TRUE);
  cursorHidden_ = false;
}

// Editor window thread (the host's user-interface thread), from the
// system's message dispatch.
LRESULT CALLBACK IGraphicsWin::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    SetTimer(hwnd, kTimerId, static_cast<UINT>(1000.0 / g_timerFrameRate), nullptr);
    SetFocus(hwnd);
    return 0;
  }
  auto* self = reinterpret_cast<IGraphicsWin*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!self || self->window_ != hwnd) return DefWindowProcA(hwnd, msg, wp, lp);
  // The system's dispatcher, and the host's message loop behind it, cannot
  // take an exception: a message whose handling failed gets the default one.
  LRESULT result = 0;
  const bool handled = GuardHostCall(false, [&] {
    result = self->HandleMessage(hwnd, msg, wp, lp);
    return true;
  });
  return handled ? result : DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT IGraphicsWin::HandleMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCDESTROY) {
    // Destroyed by CloseEditorWindow, or with the host's window.
    WindowDestroyed();
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  if (entryBox_ && entryState_ == EntryFocused) {
    if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN) {
      entryState_ = EntryCancel;
      return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  // Mouse positions in window pixels; the editor turns them into its own.
  const int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
  switch (msg) {
    case WM_SIZE:
      // The host resized the window: the editor fits itself in. A minimized
      // window's size of 0 is no size for it.
      if (LOWORD(lp) > 0 && HIWORD(lp) > 0) SetWindowSize(LOWORD(lp), HIWORD(lp));
      return 0;
    case WM_DPICHANGED:
      // The window moved to a monitor of another density (or the user
      // changed it): follow, unless the host sets the scale.
      FollowSystemScale(LOWORD(wp) / 96.0);
      return 0;
    case WM_DPICHANGED_AFTERPARENT:
      // A child window learns of a new density after its parent.
      if (const UINT dpi = WindowDpi(hwnd)) FollowSystemScale(dpi / 96.0);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: return 0;
    case WM_PAINT: {
      RECT r;
      if (GetUpdateRect(hwnd, &r, FALSE)) {
        RedrawWindowArea(FromRect(r));
        // Without controls nothing was presented; a region left invalid
        // would bring WM_PAINT back forever.
        ValidateRect(hwnd, nullptr);
      }
      return 0;
    }
    case WM_CLOSE: CloseEditorWindow(); return 0;
    case WM_TIMER:
      if (wp == kTimerId) TimerTick();
      return 0;
    case WM_KEYDOWN: return HandleKeyDown(hwnd, msg, wp, lp);
    case WM_KEYUP:
      SendMessageA(GetAncestor(hwnd, GA_ROOT), msg, wp, lp);
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_CTLCOLOREDIT:
      if (editedControl_ && reinterpret_cast<HWND>(lp) == entryBox_) {
        HDC dc = reinterpret_cast<HDC>(wp);
        const IColour& bg = entryStyle_.entryBackground;
        const IColour& fg = entryStyle_.entryForeground;
        SetBkColor(dc, RGB(bg.R, bg.G, bg.B));
        SetTextColor(dc, RGB(fg.R, fg.G, fg.B));
        SetBkMode(dc, OPAQUE);
        return reinterpret_cast<LRESULT>(GetStockObject(DC_BRUSH));
      }
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_MOUSEMOVE:
      if (wp & (MK_LBUTTON | MK_RBUTTON)) {
        if (GetCapture() == hwnd && !entryBox_) WindowMouseDrag(x, y, ModifiersOf(wp));
      } else if (WindowMouseHover(x, y, ModifiersOf(wp))) {
        UpdateHoverTracking();
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      HideTooltip();
      if (entryBox_) {
        entryState_ = EntryCommit;
        return 0;
      }
      SetFocus(hwnd);
      SetCapture(hwnd);
      WindowMouseDown(x, y, ModifiersOf(wp));
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      ReleaseCapture();
      WindowMouseUp(x, y, ModifiersOf(wp));
      return 0;
    case WM_LBUTTONDBLCLK:
      if (WindowDoubleClick(x, y, ModifiersOf(wp))) SetCapture(hwnd);
      return 0;
    case WM_MOUSEWHEEL: {
      if (entryBox_) {
        entryState_ = EntryCancel;
        return 0;
      }
      // The message carries screen coordinates; hosts that forward wheel
      // messages from their own window keep them screen-based too.
      RECT r;
      GetWindowRect(hwnd, &r);
      const int notches = GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA;
      WindowMouseWheel(GET_X_LPARAM(lp) - r.left, GET_Y_LPARAM(lp) - r.top,
                       ModifiersOf(GET_KEYSTATE_WPARAM(wp)), notches);
      return 0;
    }
    case WM_MOUSEHOVER: ShowTooltip(); return 0;
    case WM_MOUSELEAVE:
      HideTooltip();
      RouteMouseLeave();
      return 0;
    default: return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

LRESULT IGraphicsWin::HandleKeyDown(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  const int key = EditorKeyFor(wp);
  if (key >= 0) {
    POINT p = {};
    GetCursorPos(&p);
    ScreenToClient(hwnd, &p);
    if (WindowKeyDown(p.x, p.y, key)) {
      return 0;
    }
  }
  // Keys the editor does not use belong to the host (transport, shortcuts).
  SendMessageA(GetAncestor(hwnd, GA_ROOT), msg, wp, lp);
  return DefWindowProcA(hwnd, msg, wp, lp);
}

void IGraphicsWin::TimerTick() {
  if (entryBox_ && entryState_ != EntryIdle) {
    if (entryState_ == EntryCommit) {
      char text[kEntryTextLimit + 1] = {};
      GetWindowTextA(entryBox_, text, sizeof text);
      IControl* control = editedControl_;
      IParamRecord* param = editedParam_;
      CloseValueEntryBox();
      ApplyEnteredText(control, param, text);
    } else if (entryState_ == EntryCancel) {
      CloseValueEntryBox();
    } else {
      entryState_ = EntryIdle;
    }
    return;
  }
  IRect area;
  if (!CollectDirtyRect(area)) return;
  // The controls' rectangles are logical; the window counts screen pixels.
  const IRect shown = ToWindow(area);
  RECT r = {shown.left, shown.top, shown.right, shown.bottom};
  InvalidateRect(window_, &r, FALSE);
  if (entryBox_) {
    const IRect c = ToWindow(editedControl_->Rect());
    RECT cr = {c.left, c.top, c.right, c.bottom};
    ValidateRect(window_, &cr);
    UpdateWindow(window_);
    entryState_ = EntryRedrawn;
  } else {
    UpdateWindow(window_);
  }
}

void IGraphicsWin::SetupTooltips() {
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_TAB_CLASSES};
  bool ok = InitCommonControlsEx(&icc) != FALSE;
  if (ok) {
    tooltip_ = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                               nullptr, instance_, nullptr);
    ok = tooltip_ != nullptr;
  }
  if (ok) {
    SetWindowPos(tooltip_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    TOOLINFOA ti = {};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = window_;
    ti.uId = reinterpret_cast<UINT_PTR>(window_);
    ti.lpszText = const_cast<char*>("");
    ok = SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)) != 0;
  }
  if (!ok) {
    if (tooltip_) DestroyWindow(tooltip_);
    tooltip_ = nullptr;
    SetTooltipsEnabled(false);
  }
}

void IGraphicsWin::UpdateHoverTracking() {
  TRACKMOUSEEVENT tme = {sizeof tme, TME_LEAVE, window_, HOVER_DEFAULT};
  TrackMouseEvent(&tme);
  if (!TooltipsEnabled() || !tooltip_ || HoverIndex() == tooltipControl_) return;
  tooltipControl_ = HoverIndex();
  if (tooltipControl_ >= 0) {
    tme.dwFlags = TME_HOVER;
    TrackMouseEvent(&tme);
  }
  HideTooltip();
}

void IGraphicsWin::ShowTooltip() {
  if (!tooltip_ || tooltipControl_ < 0) return;
  IControl* control = GetControl(tooltipControl_);
  if (!control) return;
  TOOLINFOA ti = {};
  ti.cbSize = sizeof ti;
  ti.hwnd = window_;
  ti.uId = reinterpret_cast<UINT_PTR>(window_);
  ti.lpszText = const_cast<char*>(control->Tooltip().c_str());
  SendMessageA(tooltip_, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
  tooltipShown_ = true;
}

void IGraphicsWin::HideTooltip() {
  if (!tooltip_ || !tooltipShown_) return;
  TOOLINFOA ti = {};
  ti.cbSize = sizeof ti;
  ti.hwnd = window_;
  ti.uId = reinterpret_cast<UINT_PTR>(window_);
  ti.lpszText = nullptr;
  SendMessageA(tooltip_, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
  tooltipShown_ = false;
}
