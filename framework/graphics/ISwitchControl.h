#pragma once
#include "framework/graphics/IBitmapControl.h"

// A bitmap control that steps through its frames on each press, wrapping to
// the first after the last; a double click is one more press.
class ISwitchControl : public IBitmapControl {
 public:
  using IBitmapControl::IBitmapControl;

  // Editor thread. Steps the value and informs the plug-in.
  void MousePressed(int x, int y, const MouseModifiers& mods) override;
  void MouseDoubleClicked(int x, int y, const MouseModifiers& mods) override;
};
