/*
 * Shows one frame of a bitmap strip chosen by the control's value: FilmstripFrameFor turns the
 * value into a frame and its source offset, and Paint hands both to DrawBitmapFrame.
 */
#include "framework/graphics/IBitmapControl.h"

#include "framework/graphics/IGraphics.h"

FilmstripFrame FilmstripFrameFor(const IBitmapView& bitmap, double value) {
  FilmstripFrame f;
  const int n = bitmap.Frames();
  if (n <= 1) return f;
  // Nearest frame, 1-based, in double precision; a NaN picks frame 1.
  const double pick = static_cast<double>(n - 1) * value + 0.5;
  int i = 1;
  // A pick below 1 stays at frame 1, and any pick from n up clamps to the last frame.
  if (pick >= 1.0) i = pick >= static_cast<double>(n) ? n : static_cast<int>(pick) + 1;
  f.frameIndex = i - 1;
  if (i == 1) return f;
  const double part = static_cast<double>(i - 1) / n;
  if (bitmap.framesSideBySide) {
    f.srcX = static_cast<int>(bitmap.width * part + 0.5);
  } else {
    f.srcY = static_cast<int>(bitmap.height * part + 0.5);
  }
  return f;
}

IBitmapControl::IBitmapControl(IFxBase* plugin, int x, int y, int paramIndex,
                               const IBitmapView& bitmap, int method)
    : IControl(plugin, bitmap.FrameRectAt(x, y), paramIndex, IBlendSpec{method, 1.0f}),
      bitmap_(bitmap) {}

bool IBitmapControl::Paint(IGraphics& graphics) {
  const FilmstripFrame f = FilmstripFrameFor(bitmap_, Value());
  return graphics.DrawBitmapFrame(bitmap_, Rect(), f.srcX, f.srcY, &Blend());
}
