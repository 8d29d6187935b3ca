/*
 * A filmstrip knob that paints the bitmap frame chosen for its current value; drag and wheel
 * handling come from the base knob.
 */
#include "framework/graphics/IKnobMultiControl.h"

#include "framework/graphics/IBitmapControl.h"
#include "framework/graphics/IGraphics.h"

IKnobMultiControl::IKnobMultiControl(IFxBase* plugin, int x, int y, int paramIndex,
                                     const IBitmapView& bitmap, KnobDirection direction,
                                     double gearing)
    : IKnobControl(plugin, bitmap.FrameRectAt(x, y), paramIndex, direction, gearing,
                   IBlendSpec{BlendNormal, 1.0f}),
      bitmap_(bitmap) {}

bool IKnobMultiControl::Paint(IGraphics& graphics) {
  // FilmstripFrameFor gives the frame's source offsets in the strip, and DrawBitmapFrame draws
  // that frame into Rect() with the control's blend.
  const FilmstripFrame f = FilmstripFrameFor(bitmap_, Value());
  return graphics.DrawBitmapFrame(bitmap_, Rect(), f.srcX, f.srcY, &Blend());
}
