/*
 * Blits one bitmap onto another. The request is clipped to both bitmaps and turned into first-row
 * pointers with signed byte steps, so top-down and bottom-up bitmaps share every loop. The mode
 * then picks either a whole-row routine (memmove copy, byte averaging, channel copy, weighted row
 * kernels) or a per-pixel blend operation applied pixel by pixel. The float weight is turned into
 * an integer weight only after the exact 1.0 and 0.5 copy cases have been taken.
 */
#include "pix/PIX_BlendBlit.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pix/BlendPixel.h"
#include "pix/BlitRows.h"
#include "pix/PixelWeight.h"

namespace {

// The clipped area as row pointers and byte steps (negative for bottom-up).
struct BlitArea {
  std::uint8_t* dest;
  const std::uint8_t* src;
  std::ptrdiff_t destStep;
  std::ptrdiff_t srcStep;
  int columns;
  int rows;
};

// First row in memory of image row `row`, and the step to the next image row.
void AddressRow(const PIX_IBitmap* bitmap, std::int64_t row, std::int64_t column,
                std::uint8_t*& first, std::ptrdiff_t& step) {
  // RowSpan counts pixels, so times 4 gives the bytes from one memory row to the next.
  const std::ptrdiff_t span = std::ptrdiff_t(bitmap->RowSpan()) * 4;
  std::uint8_t* base = reinterpret_cast<std::uint8_t*>(bitmap->PixelData());
  if (bitmap->IsBottomUp()) {
    // Bottom-up storage puts image row 0 last in memory: with height 10, image row 2 is memory row
    // 7, and the step is negative.
    first = base + std::ptrdiff_t(bitmap->Height() - row - 1) * span + column * 4;
    step = -span;
  } else {
    first = base + std::ptrdiff_t(row) * span + column * 4;
    step = span;
  }
}

// Clips the request to both bitmaps. A source rectangle reaching left of or
// above the source moves the drawing instead of reading outside; the source
// point at the rectangle's corner lands on (dstX, dstY) either way.
bool ClipArea(PIX_IBitmap* dest, const PIX_IBitmap* src, int dstX, int dstY,
              const PIX_Rect* srcRect, BlitArea& area) {
  const PIX_Rect wanted = srcRect ? *srcRect : PIX_BoundsOf(*src);
  // The offset from source to destination coordinates is kept in 64 bits, so int positions minus
  // rectangle edges cannot overflow.
  const std::int64_t dx = std::int64_t(dstX) - wanted.left;
  const std::int64_t dy = std::int64_t(dstY) - wanted.top;
  // The result stays in source coordinates: the source is clipped to its own bounds, then the same
  // area, moved by dx and dy, is clipped to the destination.
  const PIX_Rect from =
      PIX_ClipMoved(PIX_ClipRect(wanted, PIX_BoundsOf(*src)), dx, dy, PIX_BoundsOf(*dest));
  if (from.HasNoArea()) return false;
  if (!dest->PixelData() || !src->PixelData()) return false;

  std::uint8_t* srcFirst = nullptr;
  AddressRow(src, from.top, from.left, srcFirst, area.srcStep);
  area.src = srcFirst;
  // The destination row and column are the source point plus the offset.
  AddressRow(dest, from.top + dy, from.left + dx, area.dest, area.destStep);
  area.columns = int(from.Width());
  area.rows = int(from.Height());
  return true;
}

template <typename RowFn>
void ForEachRow(const BlitArea& a, RowFn&& row) {
  std::uint8_t* d = a.dest;
  const std::uint8_t* s = a.src;
  // Each pointer advances by its own step, so a bottom-up source can feed a top-down destination.
  for (int y = 0; y < a.rows; ++y, d += a.destStep, s += a.srcStep) row(d, s);
}

// The modes without a row kernel: one pixel operation after another.
template <typename PixelFn>
void ForEachPixel(const BlitArea& a, int iw, PixelFn op) {
  ForEachRow(a, [&](std::uint8_t* d, const std::uint8_t* s) {
    // The pixel operations take the source as ints and change d in place.
    int src[4];
    for (int x = 0; x < a.columns; ++x, d += 4, s += 4) {
      src[0] = s[0];
      src[1] = s[1];
      src[2] = s[2];
      src[3] = s[3];
      op(d, src, iw);
    }
  });
}

void CopyRows(const BlitArea& a) {
  const std::size_t bytes = std::size_t(a.columns) * 4;
  // memmove: a bitmap may be blitted onto itself.
  ForEachRow(a, [&](std::uint8_t* d, const std::uint8_t* s) { std::memmove(d, s, bytes); });
}

// Weight exactly 0.5: a per-byte average of whole pixels, each half rounded
// down.
void AverageRows(const BlitArea& a) {
  ForEachRow(a, [&](std::uint8_t* d, const std::uint8_t* s) {
    for (int x = 0; x < a.columns; ++x) {
      std::uint32_t sp, dp;
      std::memcpy(&sp, s + 4 * x, 4);
      std::memcpy(&dp, d + 4 * x, 4);
      // The mask drops the bit each byte receives from its neighbour's shift: 255 and 255 give 127
      // + 127 = 254. Alpha is averaged like the colours.
      const std::uint32_t out = ((sp >> 1) & 0x7F7F7F7Fu) + ((dp >> 1) & 0x7F7F7F7Fu);
      std::memcpy(d + 4 * x, &out, 4);
    }
  });
}

void ChannelCopy(const BlitArea& a, int mode) {
  // Bits 2-3 of the mode name the destination byte and bits 0-1 the source byte within each 4-byte
  // pixel.
  const int to = (mode >> 2) & 3;
  const int from = mode & 3;
  ForEachRow(a, [&](std::uint8_t* d, const std::uint8_t* s) {
    for (int x = 0; x < a.columns; ++x) d[4 * x + to] = s[4 * x + from];
  });
}

void PlainCopy(const BlitArea& a, int iw) {
  // A weight of 256 is a straight copy; a negative weight draws nothing; a weight above 256 goes
  // through the per-pixel operation.
  if (iw == 256) return CopyRows(a);
  if (iw < 0) return;
  if (iw < 256) {
    ForEachRow(a, [&](std::uint8_t* d, const std::uint8_t* s) {
      pixrows::CopyWeightedRow(d, s, a.columns, iw);
    });
    return;
  }
  ForEachPixel(a, iw, pixblend::CopyWeighted);
}

void AlphaCopy(const BlitArea& a, int iw) {
  // Weights of 256 and of 1..255 have row kernels; anything else goes pixel by pixel.
  if (iw == 256) {
    ForEachRow(a, [&](std::uint8_t* d, const std::uint8_t* s) {
      pixrows::AlphaCopyFullRow(d, s, a.columns);
    });
  } else if (iw > 0 && iw < 256) {
    ForEachRow(a, [&](std::uint8_t* d, const std::uint8_t* s) {
      pixrows::AlphaCopyWeightedRow(d, s, a.columns, iw);
    });
  } else {
    ForEachPixel(a, iw, pixblend::AlphaCopyWeighted);
  }
}

}  // namespace

void PIX_BlendBlit(PIX_IBitmap* dest, const PIX_IBitmap* src, int dstX, int dstY,
                   const PIX_Rect* srcRect, float weight, int mode) {
  // A zero weight returns before any clipping.
  if (!dest || !src || weight == 0.0f) return;
  BlitArea area;
  if (!ClipArea(dest, src, dstX, dstY, srcRect, area)) return;

  // Channel copies only check the weight for zero and otherwise draw at full strength.
  if ((mode & 0xFF) >= BlitChannelCopy) return ChannelCopy(area, mode);
  // Only the low byte and BlitUseAlpha select the operation; other mode bits are ignored.
  const int op = mode & (BlitUseAlpha | 0xFF);
  // Exact float comparisons: only a weight of exactly 1.0 or 0.5 takes these paths, so 0.49 blends
  // through the weighted copy.
  if (op == BlitCopy && weight == 1.0f) return CopyRows(area);
  if (op == BlitCopy && weight == 0.5f) return AverageRows(area);
  const int iw = pixblend::IntWeight(weight, pixblend::kMaxBlitIntWeight);
  // A weight that converts to 0 draws nothing.
  if (iw == 0) return;
  switch (op) {
    case BlitCopy: return PlainCopy(area, iw);
    case BlitCopy | BlitUseAlpha: return AlphaCopy(area, iw);
    case BlitAdd: return ForEachPixel(area, iw, pixblend::Add);
    case BlitAdd | BlitUseAlpha: return ForEachPixel(area, iw, pixblend::AddAlpha);
    case BlitDodge: return ForEachPixel(area, iw, pixblend::Dodge);
    case BlitDodge | BlitUseAlpha: return ForEachPixel(area, iw, pixblend::DodgeAlpha);
    case BlitMultiply: return ForEachPixel(area, iw, pixblend::Multiply);
    case BlitMultiply | BlitUseAlpha: return ForEachPixel(area, iw, pixblend::MultiplyAlpha);
    case BlitOverlay: return ForEachPixel(area, iw, pixblend::Overlay);
    case BlitOverlay | BlitUseAlpha: return ForEachPixel(area, iw, pixblend::OverlayAlpha);
    case BlitHsvAdjust: return ForEachPixel(area, iw, pixblend::HsvAdjust);
    case BlitHsvAdjust | BlitUseAlpha: return ForEachPixel(area, iw, pixblend::HsvAdjustAlpha);
    // An unknown operation draws nothing.
    default: return;
  }
}
