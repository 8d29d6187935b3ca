/*
 * Default bitmap behaviour: top-down rows, no device context, frames as equal bands of rows of the
 * whole pixel buffer, and decoded bytes taken from the buffer's size.
 */
#include "pix/PIX_IBitmap.h"

#include <cstddef>

PIX_IBitmap::~PIX_IBitmap() = default;

bool PIX_IBitmap::IsBottomUp() const { return false; }

void* PIX_IBitmap::DeviceContext() const { return nullptr; }

Pixel32* PIX_IBitmap::FrameData(int index, int frames) const {
  if (frames < 1 || index < 0 || index >= frames || IsBottomUp()) return nullptr;
  Pixel32* pixels = PixelData();
  if (!pixels) return nullptr;
  // Bands are Height / frames rows, rounded down: 100 rows in 3 frames gives 33 each, with frame 2
  // starting at row 66.
  const std::ptrdiff_t row = std::ptrdiff_t(Height() / frames) * index;
  return pixels + row * RowSpan();
}

bool PIX_IBitmap::FramePart(int index, int frames, PIX_FramePart* part) const {
  Pixel32* rows = FrameData(index, frames);
  if (!rows) return false;
  part->first = rows;
  part->span = RowSpan();
  part->box = PIX_Rect{0, 0, Width(), Height() / frames};
  return true;
}

long long PIX_IBitmap::DecodedBytes() const {
  return PixelData() ? static_cast<long long>(RowSpan()) * Height() * 4 : 0;
}

int PIX_IBitmap::ExtensionQuery(int, void*) { return 0; }
