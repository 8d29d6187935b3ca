#pragma once
#include "framework/graphics/IControl.h"

// One frame of a bitmap strip, chosen by the value (rounded to the nearest
// frame). The backdrop is one, bound to no parameter.
class IBitmapControl : public IControl {
 public:
  // Constructor thread. The rectangle is (x, y) plus one frame's size; the
  // blend is `method` at weight 1.0.
  IBitmapControl(IFxBase* plugin, int x, int y, int paramIndex, const IBitmapView& bitmap,
                 int method);

  // Editor thread.
  bool Paint(IGraphics& graphics) override;

  const IBitmapView& Bitmap() const { return bitmap_; }

 private:
  IBitmapView bitmap_;
};

// The frame a value shows and where it starts in the strip, shared by every
// filmstrip control. `frameIndex` counts from 0.
struct FilmstripFrame {
  int frameIndex = 0;
  int srcX = 0;
  int srcY = 0;
};
FilmstripFrame FilmstripFrameFor(const IBitmapView& bitmap, double value);
