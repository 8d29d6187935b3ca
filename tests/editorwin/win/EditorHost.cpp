/*
 * Supports the editor window tests on Windows. It makes a visible top-level host window whose
 * procedure counts key presses, and it runs the thread's messages for a set time. It reads a
 * window's client pixels into a Pixels buffer, compares two such buffers, and saves one as a BMP.
 * It posts mouse input to a window and then pumps so the input is handled. FreshUserSettings
 * points APPDATA at a new folder before the plug-in is made. CountGdiOf rewrites a module's import
 * slots so that its GDI and user32 creation and release calls go through counting wrappers that
 * update one process-wide GdiTally, which CurrentGdiTally copies out.
 */
#include "tests/editorwin/win/EditorHost.h"

#include <windowsx.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace edhost {

namespace {
// Key presses the host's windows received (their procedure counts them).
int g_hostKeys = 0;
}  // namespace

// Reads and resets in one step, so each call returns only the presses since the previous call.
// HostProc is the only code that increments the counter.
int TakeHostKeys() {
  const int n = g_hostKeys;
  g_hostKeys = 0;
  return n;
}

std::string FreshUserSettings() {
  char temp[MAX_PATH] = {};
  GetTempPathA(sizeof temp, temp);
  // Incremented before it is printed, so the first folder of a run ends in -1, the second in -2,
  // and so on. Two calls in the same tick still get different names.
  static int count = 0;
  // Process ids come round again: the time makes the name new, and a
  // folder left by an earlier run is emptied of the editor's settings.
  const std::string folder = std::string(temp) + "torva-settings-" +
                             std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(GetTickCount()) + "-" + std::to_string(++count);
  CreateDirectoryA(folder.c_str(), nullptr);
  // Removes only the editor's own settings file from a folder that already existed. Any other
  // files there stay.
  DeleteFileA((folder + "\\TORVA\\editor.conf").c_str());
  // Changes this process's environment only, along with children started after the call, so it
  // must run before anything reads APPDATA.
  SetEnvironmentVariableA("APPDATA", folder.c_str());
  return folder;
}

void Pump(int ms) {
  // The deadline is kept in unsigned DWORD arithmetic, so it still works when GetTickCount wraps
  // around zero.
  const DWORD end = GetTickCount() + static_cast<DWORD>(ms);
  for (;;) {
    MSG m;
    // A null window drains the queued messages of every window on the thread. The queue is emptied
    // before the time check, so Pump(0) still handles what is already queued.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    const DWORD now = GetTickCount();
    // The signed cast makes a passed deadline read as zero or negative, even across a wrap. For
    // example, end 5 and now 10 give 0xFFFFFFFB as a DWORD, which casts to -5 and ends the loop.
    if (static_cast<int>(end - now) <= 0) break;
    // Sleeps until new input arrives or the remaining time runs out, so timers and posted messages
    // are handled as soon as they come.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
  }
}

namespace {
constexpr char kHostClass[] = "TorvaTestHostWindow";

// Counts only WM_KEYDOWN. Every message, counted or not, still goes to the default procedure.
LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_KEYDOWN) ++g_hostKeys;
  return DefWindowProcA(hwnd, msg, wp, lp);
}

void RegisterHostClass() {
  // Registers once per process. If RegisterClassA fails, done stays false and the next HostWindow
  // tries again.
  static bool done = false;
  if (done) return;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = &HostProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  wc.lpszClassName = kHostClass;
  done = RegisterClassA(&wc) != 0;
}

void PostAt(HWND hwnd, UINT msg, WPARAM wp, int x, int y) {
  // Casting each coordinate to WORD keeps its low 16 bits, so x = -1 packs as 0xFFFF and
  // GET_X_LPARAM reads it back as -1.
  PostMessageA(hwnd, msg, wp, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}
}  // namespace

HostWindow::HostWindow(int clientWidth, int clientHeight) {
  RegisterHostClass();
  // A 40-pixel margin is added to each side length. AdjustWindowRect then adds the frame and
  // caption, so the default 702x436 editor gets a 742x476 client area.
  RECT r = {0, 0, clientWidth + 40, clientHeight + 40};
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  hwnd_ = CreateWindowExA(0, kHostClass, "TORVA test host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20,
                          20, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                          GetModuleHandleA(nullptr), nullptr);
  // Brings the window forward so it can take keyboard focus. The 50 ms pump lets the creation and
  // first paint messages run before the constructor returns.
  if (hwnd_) SetForegroundWindow(hwnd_);
  Pump(50);
}

HostWindow::~HostWindow() { Destroy(); }

void HostWindow::SetClientSize(int clientWidth, int clientHeight) {
  // Uses the same 40-pixel margin as the constructor, so the editor keeps the same room around it
  // after a resize.
  RECT r = {0, 0, clientWidth + 40, clientHeight + 40};
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  // Only the size changes: position, z-order and the active window stay as they were.
  SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void HostWindow::Destroy() {
  if (hwnd_) DestroyWindow(hwnd_);
  // Clearing the handle makes a second Destroy, including the one in the destructor, do nothing.
  hwnd_ = nullptr;
}

Pixels CaptureWindow(HWND hwnd) {
  Pixels p;
  RECT r;
  // A null window or an unreadable client rectangle returns an empty 0x0 Pixels. The same happens
  // when the DIB section cannot be made.
  if (!hwnd || !GetClientRect(hwnd, &r)) return p;
  const int w = r.right, h = r.bottom;
  HDC src = GetDC(hwnd);
  HDC mem = CreateCompatibleDC(src);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // The DIB section exposes its bits directly, 32 bits per pixel in blue, green, red, unused
  // order.
  HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib && bits) {
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, w, h, src, 0, 0, SRCCOPY);
    // Makes sure the batched BitBlt has finished writing before the bits are read on the CPU.
    GdiFlush();
    p.width = w;
    p.height = h;
    p.bgr.resize(static_cast<size_t>(w) * h * 3);
    const uint8_t* s = static_cast<const uint8_t*>(bits);
    // Drops the fourth byte of each source pixel. For example, pixel i = 2 copies source bytes 8
    // to 10 into bgr bytes 6 to 8.
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
      p.bgr[i * 3 + 0] = s[i * 4 + 0];
      p.bgr[i * 3 + 1] = s[i * 4 + 1];
      p.bgr[i * 3 + 2] = s[i * 4 + 2];
    }
    // The original bitmap is selected back first, because a bitmap still selected into a DC cannot
    // be deleted.
    SelectObject(mem, old);
  }
  if (dib) DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(hwnd, src);
  return p;
}

int CountDifferences(const Pixels& a, const Pixels& b, std::string* where) {
  // Mismatched sizes return -1, with both sizes written to where. Otherwise the result is the
  // number of pixels that differ in any channel.
  if (a.width != b.width || a.height != b.height) {
    if (where) {
      *where = "sizes " + std::to_string(a.width) + "x" + std::to_string(a.height) + " and " +
               std::to_string(b.width) + "x" + std::to_string(b.height);
    }
    return -1;
  }
  int count = 0;
  for (int i = 0; i < a.width * a.height; ++i) {
    if (a.bgr[i * 3] != b.bgr[i * 3] || a.bgr[i * 3 + 1] != b.bgr[i * 3 + 1] ||
        a.bgr[i * 3 + 2] != b.bgr[i * 3 + 2]) {
      // Only the first difference is described, as x = i % width and y = i / width. With width
      // 702, i = 1405 gives (1, 2). Channels are printed red, green, blue, the reverse of storage
      // order, and where is left untouched when the images match.
      if (count == 0 && where) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "first at (%d, %d): %d %d %d vs %d %d %d", i % a.width,
                      i / a.width, a.bgr[i * 3 + 2], a.bgr[i * 3 + 1], a.bgr[i * 3],
                      b.bgr[i * 3 + 2], b.bgr[i * 3 + 1], b.bgr[i * 3]);
        *where = buf;
      }
      ++count;
    }
  }
  return count;
}

bool WriteBmp(const Pixels& p, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // BMP rows are padded to a multiple of four bytes. Width 5 needs 15 bytes, which rounds up to
  // 16.
  const int rowBytes = (p.width * 3 + 3) & ~3;
  BITMAPFILEHEADER fh = {};
  BITMAPINFOHEADER ih = {};
  fh.bfType = 0x4D42;
  // The pixel rows start directly after the two headers, with no palette between them.
  fh.bfOffBits = sizeof fh + sizeof ih;
  fh.bfSize = fh.bfOffBits + rowBytes * p.height;
  ih.biSize = sizeof ih;
  ih.biWidth = p.width;
  // A negative height marks top-down rows, which matches the order of Pixels, so no row flipping
  // is needed.
  ih.biHeight = -p.height;
  ih.biPlanes = 1;
  ih.biBitCount = 24;
  std::fwrite(&fh, sizeof fh, 1, f);
  std::fwrite(&ih, sizeof ih, 1, f);
  // The row buffer is zeroed once. Each copy fills only width * 3 bytes, so the padding bytes stay
  // zero in every row.
  std::vector<uint8_t> row(rowBytes, 0);
  for (int y = 0; y < p.height; ++y) {
    std::copy(p.bgr.begin() + y * p.width * 3, p.bgr.begin() + (y + 1) * p.width * 3, row.begin());
    std::fwrite(row.data(), 1, row.size(), f);
  }
  return std::fclose(f) == 0;
}

void PostMouse(HWND hwnd, UINT msg, int x, int y, WPARAM keys) { PostAt(hwnd, msg, keys, x, y); }

void Drag(HWND hwnd, POINT from, POINT to, int steps, WPARAM extraKeys) {
  PostAt(hwnd, WM_LBUTTONDOWN, MK_LBUTTON | extraKeys, from.x, from.y);
  for (int i = 1; i <= steps; ++i) {
    // Integer interpolation lands exactly on `to` when i == steps. For example, from.x 10, to.x 40
    // and steps 3 give 20, 30 and 40. With steps 0 the loop is skipped, so there are no moves and
    // no division by zero.
    const int x = from.x + (to.x - from.x) * i / steps;
    const int y = from.y + (to.y - from.y) * i / steps;
    PostAt(hwnd, WM_MOUSEMOVE, MK_LBUTTON | extraKeys, x, y);
  }
  // The release carries only extraKeys, because the left button is no longer down.
  PostAt(hwnd, WM_LBUTTONUP, extraKeys, to.x, to.y);
  // Every message here is posted, so nothing is handled until this pump delivers them.
  Pump(20);
}

void Click(HWND hwnd, POINT at) {
  PostAt(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at.x, at.y);
  PostAt(hwnd, WM_LBUTTONUP, 0, at.x, at.y);
  Pump(20);
}

void Wheel(HWND hwnd, POINT at, int delta, WPARAM keys) {
  POINT screen = at;
  // WM_MOUSEWHEEL carries screen coordinates, so the client point is converted first. The wheel
  // delta goes in the high word of wParam (120 is one notch) and the key flags in the low word.
  ClientToScreen(hwnd, &screen);
  PostMessageA(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(keys), static_cast<WORD>(delta)),
               MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
  Pump(20);
}

// ---------------------------------------------------------------- GDI tally

namespace {
// The single process-wide tally that every counting wrapper updates. CurrentGdiTally returns a
// copy of it.
GdiTally g_tally;

// Counts what a creation made (a null handle made nothing).
template <class Handle>
Handle Made(Handle h, long& count) {
  if (h) ++count;
  return h;
}
// Counts what a release freed (a failed release freed nothing).
template <class Result>
Result Freed(Result ok, long& count) {
  if (ok) --count;
  return ok;
}

// Each wrapper calls the real function and passes its result through Made or Freed. WINAPI keeps
// the calling convention of the import it replaces.
HFONT WINAPI CountCreateFontA(int h, int w, int e, int o, int wt, DWORD i, DWORD u, DWORD so,
                              DWORD cs, DWORD op, DWORD cp, DWORD q, DWORD pf, LPCSTR face) {
  return Made(CreateFontA(h, w, e, o, wt, i, u, so, cs, op, cp, q, pf, face), g_tally.objects);
}
HFONT WINAPI CountCreateFontIndirectA(const LOGFONTA* lf) {
  return Made(CreateFontIndirectA(lf), g_tally.objects);
}
HDC WINAPI CountCreateCompatibleDC(HDC dc) { return Made(CreateCompatibleDC(dc), g_tally.objects); }
HBITMAP WINAPI CountCreateDIBSection(HDC dc, const BITMAPINFO* bi, UINT u, void** bits,
                                     HANDLE section, DWORD offset) {
  return Made(CreateDIBSection(dc, bi, u, bits, section, offset), g_tally.objects);
}
HBITMAP WINAPI CountCreateCompatibleBitmap(HDC dc, int w, int h) {
  return Made(CreateCompatibleBitmap(dc, w, h), g_tally.objects);
}
HBRUSH WINAPI CountCreateSolidBrush(COLORREF c) {
  return Made(CreateSolidBrush(c), g_tally.objects);
}
HRGN WINAPI CountCreateRectRgn(int l, int t, int r, int b) {
  return Made(CreateRectRgn(l, t, r, b), g_tally.objects);
}
// Stock objects are not counted as made, and deleting one does nothing.
BOOL WINAPI CountDeleteObject(HGDIOBJ o) { return Freed(DeleteObject(o), g_tally.objects); }
BOOL WINAPI CountDeleteDC(HDC dc) { return Freed(DeleteDC(dc), g_tally.objects); }
// DCs from GetDC and GetWindowDC have their own counter, because they are given back with
// ReleaseDC rather than deleted.
HDC WINAPI CountGetDC(HWND w) { return Made(GetDC(w), g_tally.windowDcs); }
HDC WINAPI CountGetWindowDC(HWND w) { return Made(GetWindowDC(w), g_tally.windowDcs); }
int WINAPI CountReleaseDC(HWND w, HDC dc) { return Freed(ReleaseDC(w, dc), g_tally.windowDcs); }

// Pairs an imported function name with the wrapper whose address is written into that import's
// slot.
struct Redirect {
  const char* name;
  void* to;
};
const Redirect kRedirects[] = {
    {"CreateFontA", reinterpret_cast<void*>(&CountCreateFontA)},
    {"CreateFontIndirectA", reinterpret_cast<void*>(&CountCreateFontIndirectA)},
    {"CreateCompatibleDC", reinterpret_cast<void*>(&CountCreateCompatibleDC)},
    {"CreateDIBSection", reinterpret_cast<void*>(&CountCreateDIBSection)},
    {"CreateCompatibleBitmap", reinterpret_cast<void*>(&CountCreateCompatibleBitmap)},
    {"CreateSolidBrush", reinterpret_cast<void*>(&CountCreateSolidBrush)},
    {"CreateRectRgn", reinterpret_cast<void*>(&CountCreateRectRgn)},
    {"DeleteObject", reinterpret_cast<void*>(&CountDeleteObject)},
    {"DeleteDC", reinterpret_cast<void*>(&CountDeleteDC)},
    {"GetDC", reinterpret_cast<void*>(&CountGetDC)},
    {"GetWindowDC", reinterpret_cast<void*>(&CountGetWindowDC)},
    {"ReleaseDC", reinterpret_cast<void*>(&CountReleaseDC)},
};
}  // namespace

bool CountGdiOf(HMODULE module) {
  if (!module) return false;
  // The module handle is its load address. The DOS header's e_lfanew gives the offset of the NT
  // headers, whose import directory is read next.
  auto* base = reinterpret_cast<uint8_t*>(module);
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  // A module with no import directory gets nothing redirected and returns false.
  if (!dir.VirtualAddress) return false;
  int redirected = 0;
  // The descriptor list ends at an entry whose Name is zero. Names are matched in every imported
  // DLL, not only the GDI and user32 ones.
  for (auto* imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); imp->Name;
       ++imp) {
    // Without a name table the slots cannot be matched to names, so that descriptor is skipped.
    if (!imp->OriginalFirstThunk) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk);
    // The name table and the slot table are walked in step: entry n of the first names entry n of
    // the second. Both end at a zero entry.
    for (; names->u1.AddressOfData; ++names, ++slots) {
      // Imports by ordinal carry no name to compare, so they are skipped.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      for (const Redirect& r : kRedirects) {
        if (std::strcmp(reinterpret_cast<const char*>(byName->Name), r.name) != 0) continue;
        // A slot that already points at its wrapper is left alone and not counted. Calling again
        // on a module already fully redirected therefore returns false.
        if (slots->u1.Function == reinterpret_cast<ULONG_PTR>(r.to)) break;
        DWORD old;
        // The slot is made writable for the single store, and its previous protection is restored
        // right after.
        VirtualProtect(&slots->u1.Function, sizeof(ULONG_PTR), PAGE_READWRITE, &old);
        slots->u1.Function = reinterpret_cast<ULONG_PTR>(r.to);
        VirtualProtect(&slots->u1.Function, sizeof(ULONG_PTR), old, &old);
        ++redirected;
      }
    }
  }
  return redirected > 0;
}

GdiTally CurrentGdiTally() { return g_tally; }

}  // namespace edhost
