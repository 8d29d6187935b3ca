#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "framework/graphics/IGraphics.h"

// The editor inside a Windows host: a child window of class "IFxWndClass" in
// the host's window, a timer (id 2) that redraws the controls that changed,
// mouse and keys turned into IGraphics's routing operations, and the text
// box, menus and dialogs an effect may ask for.
//
// Threads: everything here runs on the thread that owns the host's window
// (the host's user-interface thread): the bindings open and close the window
// from it, and the window procedure, the timer and painting run on it. Host
// threads reach the editor only through IGraphics::SetControlFromPlugin,
// which marks controls; the next tick draws them. The window-class count and
// the timer frame rate are process-wide and unguarded, as hosts make and
// destroy editor windows on their user-interface thread.
class IGraphicsWin : public IGraphics {
 public:
  // Value-entry box states; the timer finishes a box in Cancel or Commit.
  enum EntryState : int {
    EntryIdle = 0,
    EntryFocused = 1,
    EntryRedrawn = 2,
    EntryCancel = 3,
    EntryCommit = 4
  };
  static constexpr UINT_PTR kTimerId = 2;
  static constexpr int kEntryBoxId = 99;
  static constexpr int kEntryTextLimit = 31;

  // Constructor thread, under the module's creation lock.
  IGraphicsWin(IFxBase* plugin, int width, int height, int frameRate);
  // Closes a window still open, then the IGraphics destruction.
  ~IGraphicsWin() override;

  // ---- Window (host user-interface thread) ----
  // Opens the child window in `parentWindow` (an HWND); null when it cannot
  // be made. Opening while open moves the window to the new parent, keeping
  // its size and its position relative to the parent.
  void* OpenEditorWindow(void* parentWindow) override;
  void CloseEditorWindow() override;
  void* GetEditorWindow() override { return window_; }
  bool HasWindowBackend() const override { return true; }
  const char* GetDrawingApiName() override { return "Windows GDI"; }
  // Inside WM_PAINT: copies `area` (window pixels) of the surface to the
  // same place in the window.
  bool PresentWindowArea(const IRect& area) override;
  void ResizeEditor(int width, int height) override;
  void HideCursorForDrag() override;
  void RestoreCursorAfterDrag() override;

  // ---- Services (IGraphicsWinServices.cpp) ----
  void CancelValueEntry() override { entryState_ = EntryCancel; }
  void CreateValueEntryBox(IControl* control, const ITextStyle& style, const IRect& area,
                           const char* initialText, IParamRecord* param) override;
  PopupMenu* ShowPopupMenu(PopupMenu& menu, const IRect& area) override;
  int ShowMessageDialog(const char* text, const char* caption, int type) override;
  void GetHostFolder(std::string& folder) override;
  void GetPluginFolder(std::string& folder) override;
  void GetDesktopFolder(std::string& folder) override;
  void GetAppDataFolder(std::string& folder, bool allUsers) override;
  // %APPDATA% (the roaming folder), as the process's environment says it.
  void GetUserSettingsFolder(std::string& folder) override;
  void AskForFile(std::string& fileName, FileAction action, std::string& directory,
                  const char* extensions) override;
  bool AskForColour(IColour& colour, const char* prompt) override;
  bool OpenWebAddress(const char* address, const char* title, const char* confirmation,
                      const char* error) override;
  bool ReadClipboardText(std::string& text) override;

  // ---- State, for hosts of our own and tests ----
  HWND ValueEntryBox() const { return entryBox_; }
  int ValueEntryState() const { return entryState_; }
  // Editor windows open in this module, all editors together.
  static int OpenWindowCount();
  // The module (or program) this code is linked into: owns the class, the
  // windows and the image resources.
  static HINSTANCE ModuleInstance();

  // Filter text for the file dialogs: "*.a;*.b", NUL, the same again, NUL,
  // NUL; `defaultExtension` gets the first extension. Empty when there are
  // none. Pure, any thread.
  static std::string FileFilterFor(const char* extensions, std::string* defaultExtension);
  // The text a menu item shows with the menu's prefix style (position is
  // 0-based). Pure, any thread.
  static std::string MenuItemText(int prefixStyle, int position, const std::string& text);

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK EntryProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT HandleEntryMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT HandleKeyDown(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  // Resizes the open window to the window size the editor was given.
  void WindowSizeChanged() override;
  void TimerTick();
  // The window went away without CloseEditorWindow (its parent was
  // destroyed): forget it and give the class back when it was the last one.
  void WindowDestroyed();
  void CloseValueEntryBox();
  void SetupTooltips();
  void UpdateHoverTracking();
  void ShowTooltip();
  void HideTooltip();
  void FindHostMainWindow();

  HINSTANCE instance_;
  HWND window_ = nullptr;
  HWND entryBox_ = nullptr;
  HWND tooltip_ = nullptr;
  IControl* editedControl_ = nullptr;
  IParamRecord* editedParam_ = nullptr;
  WNDPROC entryBoxProc_ = nullptr;
  int entryState_ = EntryIdle;
  bool tooltipShown_ = false;
  int tooltipControl_ = -1;
  std::unique_ptr<COLORREF[]> customColours_;
  DWORD hostProcessId_ = 0;
  HWND parentWindow_ = nullptr;
  HWND hostMainWindow_ = nullptr;
  std::string hostMainWindowClass_;
  // Owned font of the open value-entry box.
  HFONT entryFont_ = nullptr;
  // The style of the open box, for its colours.
  ITextStyle entryStyle_;
};
