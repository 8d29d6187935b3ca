// IGraphicsWin: the value-entry box, popup menus, dialogs, folders, the
// clipboard and web addresses. Everything runs on the editor window's thread;
// menus and dialogs are modal and return when the user closed them.
#include <shlobj.h>
#include <wininet.h>

#include <cstdio>
#include <vector>

#include "framework/graphics/IControl.h"
#include "framework/graphics/PopupMenu.h"
#include "framework/graphics/win/IGraphicsWin.h"
#include "framework/plugbase/IParamRecord.h"

namespace {
constexpr DWORD kEditStyleLeft = 0x50000084;    // child, visible, multi-line, auto-scroll
constexpr DWORD kEditStyleCenter = 0x50000085;  // ... centred
constexpr DWORD kEditStyleRight = 0x50000086;   // ... right-aligned
constexpr int kFolderChars = MAX_PATH;

// Folder of a module's file with its trailing backslash; empty when the path
// cannot be read or names no file.
std::string FolderOfModule(HMODULE module) {
  char path[kFolderChars] = {};
  const DWORD n = GetModuleFileNameA(module, path, sizeof path);
  // A result of 0 means failure, and one of sizeof path or more means the path was cut short. A
  // null module gives the process's own file, so GetHostFolder gets the host's folder. For
  // example, C:\Fx\a.dll gives C:\Fx\.
  if (n == 0 || n >= sizeof path) return std::string();
  std::string s(path, n);
  const size_t slash = s.rfind('\\');
  // A path with no backslash, or one ending in a backslash, names no file.
  if (slash == std::string::npos || slash + 1 == s.size()) return std::string();
  return s.substr(0, slash + 1);
}

// Numbers a menu tree into native menus: each menu's items take consecutive
// ids from the next free one, then its submenus, met in item order, take
// their blocks depth first. `blocks` receives (first id, menu) per menu in
// that same order.
struct MenuBlock {
  int firstId;
  PopupMenu* menu;
};
// Example: a root of three items whose second holds a two-item submenu gives the root ids 0 to 2
// and the submenu ids 3 and 4, with blocks (0, root) then (3, submenu). The root's id 1 is
// reserved but never used, since a submenu entry carries its handle instead.
HMENU BuildNativeMenu(PopupMenu& menu, int& nextId, std::vector<MenuBlock>& blocks) {
  HMENU native = CreatePopupMenu();
  const int first = nextId;
  blocks.push_back({first, &menu});
  // All of this menu's ids are taken before any submenu is built, so each submenu's block starts
  // after them.
  nextId += static_cast<int>(menu.items.size());
  for (size_t i = 0; i < menu.items.size(); ++i) {
    PopupMenuItem& item = menu.items[i];
    const std::string text =
        IGraphicsWin::MenuItemText(menu.prefixStyle, static_cast<int>(i), item.text);
    if (item.flags & MenuItemSeparator) {
      AppendMenuA(native, MF_SEPARATOR, 0, nullptr);
    } else if (item.submenu) {
      HMENU sub = BuildNativeMenu(*item.submenu, nextId, blocks);
      AppendMenuA(native, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub), text.c_str());
    } else {
      UINT flags = MF_STRING;
      if (item.flags & MenuItemGrayed) flags |= MF_GRAYED;
      if (item.flags & MenuItemDisabled) flags |= MF_DISABLED;
      if (item.flags & MenuItemChecked) flags |= MF_CHECKED;
      // Each id is the menu's first id plus the item's position, which ShowPopupMenu turns back
      // into an index.
      AppendMenuA(native, flags, static_cast<UINT_PTR>(first + i), text.c_str());
    }
  }
  return native;
}

struct ColourDialogTitle {
  const char* prompt;
};
// Sets the colour dialog's title to the prompt. Returning 0 leaves every message to the dialog's
// own handling.
UINT_PTR CALLBACK ColourHook(HWND dialog, UINT msg, WPARAM, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    auto* cc = reinterpret_cast<CHOOSECOLORA*>(lp);
    const char* prompt = reinterpret_cast<const char*>(cc->lCustData);
    if (prompt) SetWindowTextA(dialog, prompt);
  }
  return 0;
}

struct MainWindowSearch {
  DWORD processId;
  const std::string* className;
  HWND found;
};
// Stops the enumeration by returning FALSE at the first top-level window of the searched process
// whose class matches. Class names are cut to 127 characters before comparing.
BOOL CALLBACK FindMainWindow(HWND w, LPARAM lp) {
  auto* s = reinterpret_cast<MainWindowSearch*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid != s->processId) return TRUE;
  char name[128] = {};
  GetClassNameA(w, name, sizeof name);
  if (*s->className != name) return TRUE;
  s->found = w;
  return FALSE;
}
}  // namespace

// Styles 1 to 3 pad the 1-based position to at least one, two or three digits; any other style
// returns the text unchanged. Example: style 2, position 4 and "Lin" give "05: Lin". Results are
// cut at 511 characters.
std::string IGraphicsWin::MenuItemText(int prefixStyle, int position, const std::string& text) {
  static const char* const kFormats[] = {"%1d: %s", "%02d: %s", "%03d: %s"};
  if (prefixStyle < 1 || prefixStyle > 3) return text;
  char buf[512];
  std::snprintf(buf, sizeof buf, kFormats[prefixStyle - 1], position + 1, text.c_str());
  return buf;
}

// Example: "wav  aif" gives "*.wav;*.aif", NUL, "*.wav;*.aif", NUL, NUL, with default "wav". A run
// of spaces makes no empty word, and spaces alone return empty.
std::string IGraphicsWin::FileFilterFor(const char* extensions, std::string* defaultExtension) {
  if (defaultExtension) defaultExtension->clear();
  if (!extensions || !*extensions) return std::string();
  std::string pattern;
  std::string word;
  bool firstDone = false;
  for (const char* p = extensions;; ++p) {
    if (*p == ' ' || *p == '\0') {
      if (!word.empty()) {
        if (!pattern.empty()) pattern += ';';
        pattern += "*." + word;
        if (!firstDone && defaultExtension) *defaultExtension = word;
        firstDone = true;
        word.clear();
      }
      if (*p == '\0') break;
    } else {
      word += *p;
    }
  }
  if (pattern.empty()) return std::string();
  std::string filter = pattern;
  filter += '\0';
  filter += pattern;
  filter += '\0';
  filter += '\0';
  return filter;
}

void IGraphicsWin::CreateValueEntryBox(IControl* control, const ITextStyle& style,
                                       const IRect& area, const char* initialText,
                                       IParamRecord* param) {
  // Only one box can be open at a time, and only over an open window; a request while a box is
  // open does nothing.
  if (!control || entryBox_ || !window_) return;
  // Any alignment other than left or right gets the centred style.
  DWORD wstyle = kEditStyleCenter;
  if (style.alignment == AlignLeft) wstyle = kEditStyleLeft;
  if (style.alignment == AlignRight) wstyle = kEditStyleRight;
  // The box sits over the control in window pixels: the control's right and
  // bottom edges are inside it, so the box ends where the next logical pixel
  // begins on screen.
  const IRect onScreen = ToWindow(IRect{PIX_RectOfEdges(
      area.left, area.top, std::int64_t(area.right) + 1, std::int64_t(area.bottom) + 1)});
  entryBox_ = CreateWindowExA(
      0, "EDIT", initialText ? initialText : "", wstyle, onScreen.left, onScreen.top,
      PIX_SaturateInt(onScreen.Width()), PIX_SaturateInt(onScreen.Height()), window_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEntryBoxId)), instance_, nullptr);
  // When the box cannot be made, no entry state changes.
  if (!entryBox_) return;
  entryStyle_ = style;
  // Text in the box is as large as the editor's text at this scale.
  entryFont_ = CreateFontA(ScaledLength(style.size), 0, 0, 0,
                           style.style == StyleBold ? FW_BOLD : FW_DONTCARE,
                           style.style == StyleItalic, FALSE, FALSE, 0, 0, 0, 0, 0, style.faceName);
  SendMessageA(entryBox_, WM_SETFONT, reinterpret_cast<WPARAM>(entryFont_), FALSE);
  SendMessageA(entryBox_, EM_LIMITTEXT, control->ValueEntryLengthLimit(), 0);
  // Selects the whole initial text, so typing replaces it.
  SendMessageA(entryBox_, EM_SETSEL, 0, -1);
  // Focus before the redirection: the box's first focus change leaves the
  // state idle.
  SetFocus(entryBox_);
  // The box's own procedure is kept in entryBoxProc_. Messages that HandleEntryMessage does not
  // swallow go on to it, and CloseValueEntryBox puts it back.
  entryBoxProc_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
      entryBox_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&IGraphicsWin::EntryProc)));
  editedControl_ = control;
  editedParam_ = param;
}

void IGraphicsWin::CloseValueEntryBox() {
  if (entryBox_) {
    // The original procedure goes back before the box is destroyed. This keeps the destruction's
    // focus messages out of HandleEntryMessage, which would otherwise set Commit.
    SetWindowLongPtrA(entryBox_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(entryBoxProc_));
    DestroyWindow(entryBox_);
  }
  if (entryFont_) DeleteObject(entryFont_);
  entryFont_ = nullptr;
  entryBox_ = nullptr;
  editedControl_ = nullptr;
  editedParam_ = nullptr;
  entryBoxProc_ = nullptr;
  entryState_ = EntryIdle;
}

LRESULT CALLBACK IGraphicsWin::EntryProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // The parent is the editor window, whose user data WindowProc sets to the editor at WM_CREATE. A
  // box that is no longer the open one, or a message that arrives before entryBoxProc_ is stored,
  // gets the default procedure.
  HWND parent = GetParent(hwnd);
  auto* self = parent ? reinterpret_cast<IGraphicsWin*>(GetWindowLongPtrA(parent, GWLP_USERDATA))
                      : nullptr;
  if (!self || self->entryBox_ != hwnd || !self->entryBoxProc_) {
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  return self->HandleEntryMessage(hwnd, msg, wp, lp);
}

LRESULT IGraphicsWin::HandleEntryMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  HideTooltip();
  // These cases only set entryState_; TimerTick closes the box, and commits its text, on its next
  // tick.
  switch (msg) {
    // The box was focused before it was redirected, so Focused comes only from a later focus
    // change. In that state HandleMessage turns clicks in the editor into Cancel.
    case WM_SETFOCUS: entryState_ = EntryFocused; break;
    // Losing focus to any other window commits the text.
    case WM_KILLFOCUS: entryState_ = EntryCommit; break;
    case WM_KEYDOWN:
      if (wp == VK_RETURN) {
        entryState_ = EntryCommit;
        return 0;
      }
      if (wp == VK_ESCAPE) {
        entryState_ = EntryCancel;
        return 0;
      }
      break;
    case WM_CHAR:
      // Toggles, integers and choices take only digits, '+' and '-'; continuous values also take
      // '.'. Backspace and other kinds always pass, and without a parameter nothing is filtered.
      if (editedParam_ && wp != VK_BACK) {
        const ParamKind kind = editedParam_->kind;
        const bool digit = (wp >= '0' && wp <= '9') || wp == '+' || wp == '-';
        if (kind == KindToggle || kind == KindInteger || kind == KindChoice) {
          if (!digit) return 0;
        } else if (kind == KindContinuous) {
          if (!digit && wp != '.') return 0;
        }
      }
      break;
    case WM_GETDLGCODE:
      // For free text, the box also asks for Return when a dialog routes keys, so Return reaches
      // the WM_KEYDOWN case and commits.
      if (!editedParam_) {
        LRESULT code = CallWindowProcA(entryBoxProc_, hwnd, msg, wp, lp);
        const MSG* m = reinterpret_cast<const MSG*>(lp);
        if (m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN) code |= DLGC_WANTMESSAGE;
        return code;
      }
      break;
    case WM_COMMAND:
      if (HIWORD(wp) == 1) {
        entryState_ = EntryCommit;
        return 0;
      }
      break;
    default: break;
  }
  return CallWindowProcA(entryBoxProc_, hwnd, msg, wp, lp);
}

PopupMenu* IGraphicsWin::ShowPopupMenu(PopupMenu& menu, const IRect& area) {
  if (!window_) return nullptr;
  RouteMouseDown(-1, -1, MouseModifiers{});  // forget the press: the menu takes the mouse
  int nextId = 0;
  std::vector<MenuBlock> blocks;
  HMENU native = BuildNativeMenu(menu, nextId, blocks);
  const IRect onScreen = ToWindow(area);
  // The menu opens at the area's bottom-left corner, converted from window pixels to screen
  // coordinates.
  POINT p = {onScreen.left, onScreen.bottom};
  ClientToScreen(window_, &p);
  // Without TPM_RETURNCMD the choice arrives as a posted WM_COMMAND for window_. It is removed
  // from the queue here, so HandleMessage never sees it; a dismissed menu posts none.
  TrackPopupMenu(native, TPM_LEFTALIGN, p.x, p.y, 0, window_, nullptr);
  PopupMenu* chosen = nullptr;
  MSG m;
  if (PeekMessageA(&m, window_, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
    const int id = LOWORD(m.wParam);
    for (const MenuBlock& b : blocks) {
      const int count = static_cast<int>(b.menu->items.size());
      // Submenu entries carry a handle, not an id, so they are never matched. In BuildNativeMenu's
      // example, id 4 falls in block (3, submenu), which gets chosenItem 1 and is returned.
      if (id >= b.firstId && id < b.firstId + count && !b.menu->items[id - b.firstId].submenu) {
        b.menu->chosenItem = id - b.firstId;
        chosen = b.menu;
        break;
      }
    }
  }
  // DestroyMenu also destroys the submenus attached to the root.
  DestroyMenu(native);
  InvalidateRect(window_, nullptr, FALSE);
  return chosen;
}

void IGraphicsWin::FindHostMainWindow() {
  // A window once found is kept. With a known parent, the top of its parent chain is taken and its
  // class recorded. Otherwise a recorded class is searched among this process's top-level windows.
  // With neither, hostMainWindow_ stays null and the message box has no owner.
  if (hostMainWindow_) return;
  if (parentWindow_) {
    HWND w = parentWindow_;
    while (HWND up = GetParent(w)) w = up;
    hostMainWindow_ = w;
    char name[128] = {};
    GetClassNameA(w, name, sizeof name);
    hostMainWindowClass_ = name;
  } else if (!hostMainWindowClass_.empty()) {
    hostProcessId_ = GetCurrentProcessId();
    MainWindowSearch s = {hostProcessId_, &hostMainWindowClass_, nullptr};
    EnumWindows(&FindMainWindow, reinterpret_cast<LPARAM>(&s));
    hostMainWindow_ = s.found;
  }
}

int IGraphicsWin::ShowMessageDialog(const char* text, const char* caption, int type) {
  FindHostMainWindow();
  // type is passed as MessageBoxA's flags, and the button result is returned as is.
  return MessageBoxA(hostMainWindow_, text, caption, static_cast<UINT>(type));
}

void IGraphicsWin::GetHostFolder(std::string& folder) { folder = FolderOfModule(nullptr); }

void IGraphicsWin::GetPluginFolder(std::string& folder) { folder = FolderOfModule(instance_); }

void IGraphicsWin::GetDesktopFolder(std::string& folder) {
  char path[kFolderChars] = {};
  folder = SHGetSpecialFolderPathA(nullptr, path, CSIDL_DESKTOP, FALSE) ? path : "";
}

void IGraphicsWin::GetAppDataFolder(std::string& folder, bool allUsers) {
  char path[kFolderChars] = {};
  // allUsers picks the machine-wide folder; otherwise the per-user local one is used, not the
  // roaming one that GetUserSettingsFolder reads.
  const int which = allUsers ? CSIDL_COMMON_APPDATA : CSIDL_LOCAL_APPDATA;
  folder = SUCCEEDED(SHGetFolderPathA(nullptr, which, nullptr, 0, path)) ? path : "";
}

void IGraphicsWin::GetUserSettingsFolder(std::string& folder) {
  // The environment first: it is what the user's session (and a test) says.
  char path[kFolderChars] = {};
  const DWORD n = GetEnvironmentVariableA("APPDATA", path, sizeof path);
  // A return of sizeof path or more is the size needed, meaning the value did not fit; then the
  // shell's roaming folder is used.
  if (n > 0 && n < sizeof path) {
    folder = path;
    return;
  }
  folder = SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, path)) ? path : "";
}

void IGraphicsWin::AskForFile(std::string& fileName, FileAction action, std::string& directory,
                              const char* extensions) {
  if (!window_) {
    fileName.clear();
    return;
  }
  char file[256] = {};
  // The current name seeds the dialog, cut to 255 characters; the zeroed buffer keeps it
  // terminated.
  fileName.copy(file, sizeof file - 1);
  // An empty starting directory becomes the desktop, and the caller sees that change even if the
  // dialog is cancelled.
  if (directory.empty()) GetDesktopFolder(directory);
  std::string defaultExtension;
  const std::string filter = FileFilterFor(extensions, &defaultExtension);
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = window_;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = directory.c_str();
  // Without extensions the dialog shows no filter and adds no default extension.
  if (!filter.empty()) {
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrDefExt = defaultExtension.c_str();
  }
  BOOL ok;
  if (action == FileAction::Save) {
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
    ok = GetSaveFileNameA(&ofn);
  } else {
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    ok = GetOpenFileNameA(&ofn);
  }
  if (!ok) {
    fileName.clear();
    return;
  }
  // On success directory becomes the chosen file's drive and folder, so a later call starts there.
  char drive[_MAX_DRIVE], dir[_MAX_DIR];
  _splitpath(file, drive, dir, nullptr, nullptr);
  directory = std::string(drive) + dir;
  fileName = file;
}

bool IGraphicsWin::AskForColour(IColour& colour, const char* prompt) {
  if (!window_) return false;
  // The sixteen custom colours belong to the editor and persist between dialogs; they start as
  // zero, which is black.
  if (!customColours_) customColours_.reset(new COLORREF[16]());
  CHOOSECOLORA cc = {};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = window_;
  cc.rgbResult = RGB(colour.R, colour.G, colour.B);
  cc.lpCustColors = customColours_.get();
  cc.Flags = CC_ANYCOLOR | CC_FULLOPEN | CC_RGBINIT | CC_ENABLEHOOK;
  // The prompt reaches ColourHook through lCustData. The colour's alpha is neither read nor
  // changed.
  cc.lCustData = reinterpret_cast<LPARAM>(prompt);
  cc.lpfnHook = &ColourHook;
  if (!ChooseColorA(&cc)) return false;
  colour.R = GetRValue(cc.rgbResult);
  colour.G = GetGValue(cc.rgbResult);
  colour.B = GetBValue(cc.rgbResult);
  return true;
}

bool IGraphicsWin::OpenWebAddress(const char* address, const char* title, const char* confirmation,
                                  const char* error) {
  // A null confirmation skips the question; answering no returns false and shows no error.
  if (confirmation && MessageBoxA(window_, confirmation, title, MB_YESNO) != IDYES) return false;
  DWORD state = 0;
  // Opening is tried only when Windows reports a connection; a ShellExecuteA value above 32 means
  // success.
  if (address && InternetGetConnectedState(&state, 0)) {
    const INT_PTR r = reinterpret_cast<INT_PTR>(
        ShellExecuteA(window_, "open", address, nullptr, nullptr, SW_SHOWNORMAL));
    if (r > 32) return true;
  }
  if (error) MessageBoxA(window_, error, title, MB_OK);
  return false;
}

bool IGraphicsWin::ReadClipboardText(std::string& text) {
  text.clear();
  // Only Unicode clipboard text is read; on any failure text stays empty.
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(window_)) return false;
  bool ok = false;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
      // The first call returns the UTF-8 size including the terminating NUL, which is dropped
      // after converting. For example, "ab" gives n = 3 and text "ab".
      const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
      if (n > 0) {
        text.resize(n);
        WideCharToMultiByte(CP_UTF8, 0, wide, -1, &text[0], n, nullptr, nullptr);
        text.resize(n - 1);
        ok = true;
      }
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return ok;
}
