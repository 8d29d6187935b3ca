#pragma once
// The editor view of the VST3 binary interface: the view a plug-in hands the
// host, the host's frame around it and, on Linux, the host's run loop with
// the two handler interfaces a plug-in registers there (Linux has no event
// loop shared by everybody, so the host lends its own).
#include <cstddef>

#include "framework/vst3/Vst3Base.h"

namespace vst3 {

// Physical pixels on Windows and Linux.
struct ViewRect {
  int32 left;
  int32 top;
  int32 right;
  int32 bottom;
};
static_assert(sizeof(ViewRect) == 16 && alignof(ViewRect) == 4, "ViewRect");
static_assert(offsetof(ViewRect, top) == 4 && offsetof(ViewRect, right) == 8 &&
                  offsetof(ViewRect, bottom) == 12,
              "ViewRect fields");

// Platform types a host names in isPlatformTypeSupported and attached.
constexpr const char* kPlatformTypeHWND = "HWND";
// The parent is an X11 window id carried in the pointer value; the child
// must speak XEmbed.
constexpr const char* kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";

class IPlugFrame;

class IPlugView : public FUnknown {
 public:
  virtual tresult TORVA_VST3_API isPlatformTypeSupported(FIDString type) = 0;
  virtual tresult TORVA_VST3_API attached(void* parent, FIDString type) = 0;
  virtual tresult TORVA_VST3_API removed() = 0;
  virtual tresult TORVA_VST3_API onWheel(float distance) = 0;
  virtual tresult TORVA_VST3_API onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
  virtual tresult TORVA_VST3_API onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
  virtual tresult TORVA_VST3_API getSize(ViewRect* size) = 0;
  virtual tresult TORVA_VST3_API onSize(ViewRect* newSize) = 0;
  virtual tresult TORVA_VST3_API onFocus(TBool state) = 0;
  virtual tresult TORVA_VST3_API setFrame(IPlugFrame* frame) = 0;
  virtual tresult TORVA_VST3_API canResize() = 0;
  virtual tresult TORVA_VST3_API checkSizeConstraint(ViewRect* rect) = 0;
  static constexpr Uid iid = MakeUid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
};

class IPlugFrame : public FUnknown {
 public:
  virtual tresult TORVA_VST3_API resizeView(IPlugView* view, ViewRect* newSize) = 0;
  static constexpr Uid iid = MakeUid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
};

// Asked for on the view: the host's screen scale for the view's content,
// possibly before setFrame and attached.
class IPlugViewContentScaleSupport : public FUnknown {
 public:
  using ScaleFactor = float;
  virtual tresult TORVA_VST3_API setContentScaleFactor(ScaleFactor factor) = 0;
  static constexpr Uid iid = MakeUid(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);
};

// Interfaces carry nothing but their table pointer.
static_assert(sizeof(IPlugView) == sizeof(void*) && sizeof(IPlugFrame) == sizeof(void*) &&
                  sizeof(IPlugViewContentScaleSupport) == sizeof(void*),
              "view interfaces hold no data");
static_assert(sizeof(IPlugViewContentScaleSupport::ScaleFactor) == 4, "ScaleFactor");

namespace Linux {

using FileDescriptor = int;
using TimerInterval = uint64;

// Called by the host when the registered descriptor becomes readable.
class IEventHandler : public FUnknown {
 public:
  virtual void TORVA_VST3_API onFDIsSet(FileDescriptor fd) = 0;
  static constexpr Uid iid = MakeUid(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
};

// Called by the host at the registered interval until unregistered.
class ITimerHandler : public FUnknown {
 public:
  virtual void TORVA_VST3_API onTimer() = 0;
  static constexpr Uid iid = MakeUid(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
};

// The host's event loop, found by queryInterface on the IPlugFrame.
class IRunLoop : public FUnknown {
 public:
  virtual tresult TORVA_VST3_API registerEventHandler(IEventHandler* handler,
                                                      FileDescriptor fd) = 0;
  virtual tresult TORVA_VST3_API unregisterEventHandler(IEventHandler* handler) = 0;
  virtual tresult TORVA_VST3_API registerTimer(ITimerHandler* handler,
                                               TimerInterval milliseconds) = 0;
  virtual tresult TORVA_VST3_API unregisterTimer(ITimerHandler* handler) = 0;
  static constexpr Uid iid = MakeUid(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
};

static_assert(sizeof(FileDescriptor) == 4, "FileDescriptor");
static_assert(sizeof(IEventHandler) == sizeof(void*) && sizeof(ITimerHandler) == sizeof(void*) &&
                  sizeof(IRunLoop) == sizeof(void*),
              "run-loop interfaces hold no data");
static_assert(sizeof(TimerInterval) == 8, "TimerInterval");

}  // namespace Linux

}  // namespace vst3
