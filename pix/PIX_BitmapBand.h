#pragma once

#include "pix/PIX_IBitmap.h"

// Rows of pixels owned elsewhere, seen as a bitmap of their own: one frame of
// a filmstrip handed to a blit. Top-down and read-only (SetSize refuses);
// it must not outlive the pixels. Made on the stack per draw, no allocation.
class PIX_BitmapBand : public PIX_IBitmap {
 public:
  PIX_BitmapBand(Pixel32* first, int width, int height, int span)
      : first_(first), width_(width), height_(height), span_(span) {}

  void Reset(Pixel32* first, int width, int height, int span) {
    first_ = first;
    width_ = width;
    height_ = height;
    span_ = span;
  }

  Pixel32* PixelData() const override { return first_; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  int RowSpan() const override { return span_; }
  bool SetSize(int, int) override { return false; }
  long long DecodedBytes() const override { return 0; }

 private:
  Pixel32* first_;
  int width_;
  int height_;
  int span_;
};
