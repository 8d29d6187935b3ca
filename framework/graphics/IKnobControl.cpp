/*
 * Turns mouse drags and wheel notches into changes of the control's value, then marks the control
 * dirty so the plug-in is informed.
 */
#include "framework/graphics/IKnobControl.h"

IKnobControl::IKnobControl(IFxBase* plugin, const IRect& rect, int paramIndex,
                           KnobDirection direction, double gearing, IBlendSpec blend)
    : IControl(plugin, rect, paramIndex, blend), direction_(direction), gearing_(gearing) {}

void IKnobControl::MouseDragged(int, int, double dx, double dy, const MouseModifiers& mods) {
  double g = gearing_;
  if (mods.control || mods.shift) g *= 10.0;
  const IRect& r = Rect();
  double delta;
  // With height 100 and gearing 4, dy = -50 gives (-50 / -100) / 4 = 0.125; with control or shift
  // held g is 40, giving 0.0125.
  if (direction_ == KnobDirection::Vertical) {
    // Divided by minus the height: moving up (dy < 0) raises the value.
    delta = (static_cast<double>(dy) / static_cast<double>(-r.Height())) / g;
  } else {
    delta = (static_cast<double>(dx) / static_cast<double>(r.Width())) / g;
  }
  SetValue(Value() + delta);
  MarkDirty(InformPlugin::Yes);
}

void IKnobControl::MouseWheeled(int, int, const MouseModifiers& mods, int notches) {
  const double perNotch = (mods.control || mods.shift) ? 0.001 : 0.01;
  SetValue(Value() + notches * perNotch);
  MarkDirty(InformPlugin::Yes);
}
