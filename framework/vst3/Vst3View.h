#pragma once
// The editor view interfaces: the view a plug-in hands out from createView
// and the frame through which the host lets it ask for a new size.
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

// The only platform type this system opens a window for.
constexpr char kPlatformTypeHWND[] = "HWND";

class IPlugView;

class IPlugFrame : public FUnknown {
 public:
  virtual tresult TORVA_VST3_API resizeView(IPlugView* view, ViewRect* newSize) = 0;
  static constexpr Uid iid = MakeUid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
};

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

static_assert(sizeof(ViewRect) == 16 && alignof(ViewRect) == 4, "ViewRect");
static_assert(offsetof(ViewRect, top) == 4 && offsetof(ViewRect, right) == 8 &&
                  offsetof(ViewRect, bottom) == 12,
              "ViewRect fields");
// Interfaces carry nothing but their table pointer.
static_assert(sizeof(IPlugView) == sizeof(void*) && sizeof(IPlugFrame) == sizeof(void*),
              "view interfaces hold no data");

}  // namespace vst3
