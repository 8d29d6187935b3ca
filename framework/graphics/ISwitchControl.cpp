#include "framework/graphics/ISwitchControl.h"

void ISwitchControl::MousePressed(int, int, const MouseModifiers&) {
  const int n = Bitmap().Frames();
  const double step = n < 2 ? 1.0 : 1.0 / (n - 1);
  double v = Value() + step;
  // 1.001, not 1.0: the last of several steps of 1 / (n - 1) may land a hair
  // above 1.0 and must still show the last frame before wrapping.
  if (v > 1.001) v = 0.0;
  SetValue(v);
  MarkDirty(InformPlugin::Yes);
}

void ISwitchControl::MouseDoubleClicked(int x, int y, const MouseModifiers& mods) {
  MousePressed(x, y, mods);
}
