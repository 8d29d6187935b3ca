#pragma once
#include "framework/graphics/IKnobControl.h"

// A filmstrip knob: the frame shown follows the value, as for IBitmapControl.
class IKnobMultiControl : public IKnobControl {
 public:
  // Constructor thread. The rectangle is (x, y) plus one frame's size; blend
  // BlendNormal at weight 1.0.
  IKnobMultiControl(IFxBase* plugin, int x, int y, int paramIndex, const IBitmapView& bitmap,
                    KnobDirection direction, double gearing);

  // Editor thread.
  bool Paint(IGraphics& graphics) override;

  const IBitmapView& Bitmap() const { return bitmap_; }

 private:
  IBitmapView bitmap_;
};
