#pragma once
#include "framework/graphics/IControl.h"

enum class KnobDirection : int { Vertical = 0, Horizontal = 1 };

// A control turned by dragging and by the mouse wheel. Drawing is left to the
// derived class.
class IKnobControl : public IControl {
 public:
  // Constructor thread. `gearing`: how many times the control's own height
  // (vertical) or width (horizontal) the mouse travels to sweep the range.
  IKnobControl(IFxBase* plugin, const IRect& rect, int paramIndex, KnobDirection direction,
               double gearing, IBlendSpec blend);

  // Editor thread. Up (vertical) or right (horizontal) raises the value;
  // control or shift makes the drag ten times finer.
  void MouseDragged(int x, int y, double dx, double dy, const MouseModifiers& mods) override;
  // Editor thread. 0.01 of the range per notch, 0.001 with control or shift.
  void MouseWheeled(int x, int y, const MouseModifiers& mods, int notches) override;

  KnobDirection Direction() const { return direction_; }
  double Gearing() const { return gearing_; }

 private:
  KnobDirection direction_;
  double gearing_;
};
