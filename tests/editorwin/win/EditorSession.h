#pragma once
// One plug-in instance of either Windows module with its editor opened the
// way that kind of host opens it, and what the host saw of parameter edits.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/editorwin/win/EditorHost.h"

namespace edhost {

// One edit notification the host received, in order: 'b' begin, 'p'
// perform (VST2: audioMasterAutomate; CLAP: a value event, normalized here),
// 'e' end.
struct EditCall {
  char kind;
  int index;
  double value;
};

enum class ModuleKind { Vst2, Vst3, Clap };

inline const char* ModuleKindName(ModuleKind kind) {
  return kind == ModuleKind::Vst2 ? "Vst2" : kind == ModuleKind::Vst3 ? "Vst3" : "Clap";
}
// GoogleTest names the module in messages instead of printing a number.
inline void PrintTo(ModuleKind kind, std::ostream* os) { *os << ModuleKindName(kind); }

class EditorSession {
 public:
  virtual ~EditorSession() = default;
  static std::unique_ptr<EditorSession> Create(ModuleKind kind);

  virtual bool Ok() const = 0;
  // The editor's size as the host asks for it before opening.
  virtual bool EditorSize(int* width, int* height) = 0;
  // Opens the editor in `parent`; the editor's window, or null.
  virtual HWND Open(HWND parent) = 0;
  virtual void Close() = 0;
  // What a host calls now and then while the editor is open (VST2
  // effEditIdle; CLAP: the flush the plug-in asked for; nothing for VST3).
  virtual void Idle() = 0;
  // The value the host sees, normalized.
  virtual double Value(int index) = 0;
  // A host-side change (VST2 setParameter; VST3 a process call's parameter
  // queue), which the editor must show on its next tick.
  virtual void SetFromHost(int index, double normalized) = 0;
  virtual std::vector<EditCall> Edits() = 0;
  virtual void ClearEdits() = 0;
  // The editor sizes the plug-in asked the host to give it, in window
  // pixels (VST2 audioMasterSizeWindow, VST3 IPlugFrame::resizeView; none
  // for CLAP, whose host sets the scale itself).
  virtual std::vector<std::pair<int, int>> ResizeRequests() = 0;
  // The loaded module, which owns the window class.
  virtual HMODULE Module() = 0;

  // The host resized the editor's window to width x height and says so the
  // format's way (VST3 onSize; CLAP adjust_size, then set_size); a VST2 host
  // has no such call and resizes the editor's window itself.
  virtual void HostResized(HWND editor, int width, int height) = 0;
  // The host's answer to the plug-in's request for a window of width x
  // height (audioMasterSizeWindow, resizeView, request_resize): true when it
  // agrees (a VST3 host then tells the view with onSize). Unset: refused.
  std::function<bool(int, int)> resizeAnswer;
  // VST3 only: opens the way some Windows hosts do on a scaled screen:
  // getSize first (the host sizes its window from it), then
  // setContentScaleFactor(scale), then setFrame and attached, and never
  // getSize again. Null for the other formats.
  virtual HWND OpenScaledAfterSizing(HWND, double) { return nullptr; }
};

}  // namespace edhost
