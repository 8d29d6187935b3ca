/*
 * Fills a clipped rectangle of a bitmap with one colour at a weight under a blend mode.
 * PIX_FillRectangle finds the first byte and row step, turns the weight into an integer, then
 * either rewrites whole words through PlainFillShortcut or blends each pixel through ForEachPixel.
 * Pixel bytes run blue, green, red, alpha.
 */
#include "pix/PIX_FillRectangle.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pix/BlendPixel.h"
#include "pix/PixelWeight.h"

namespace {

// The clipped region: the byte address of its first pixel, the bytes between rows in memory, and
// its size in pixels.
struct FillArea {
  std::uint8_t* first;
  std::ptrdiff_t step;
  int columns;
  int rows;
};

template <typename PixelFn>
void ForEachPixel(const FillArea& a, PixelFn op) {
  std::uint8_t* row = a.first;
  for (int y = 0; y < a.rows; ++y, row += a.step)
    for (int x = 0; x < a.columns; ++x) op(row + 4 * x);
}

// Whole-pixel shortcuts for the four exact weights of a plain fill.
template <typename WordFn>
void ForEachWord(const FillArea& a, WordFn f) {
  ForEachPixel(a, [&](std::uint8_t* p) {
    std::uint32_t d;
    std::memcpy(&d, p, 4);
    d = f(d);
    std::memcpy(p, &d, 4);
  });
}

bool PlainFillShortcut(const FillArea& a, std::uint32_t c, int iw) {
  switch (iw) {
    case 256: ForEachWord(a, [c](std::uint32_t) { return c; }); return true;
    case 128:
      // Halves each byte of both words, the mask dropping the bit shifted in from the byte above:
      // pixel byte 200 under colour byte 100 gives 100 + 50 = 150.
      ForEachWord(
          a, [c](std::uint32_t d) { return ((d >> 1) & 0x7F7F7F7Fu) + ((c >> 1) & 0x7F7F7F7Fu); });
      return true;
    case 64:
      ForEachWord(a, [c](std::uint32_t d) {
        // Three quarters of the pixel plus a quarter of the colour, in all four bytes.
        return ((d >> 1) & 0x7F7F7F7Fu) + ((d >> 2) & 0x3F3F3F3Fu) + ((c >> 2) & 0x3F3F3F3Fu);
      });
      return true;
    case 192:
      ForEachWord(a, [c](std::uint32_t d) {
        return ((d >> 2) & 0x3F3F3F3Fu) + ((c >> 2) & 0x3F3F3F3Fu) + ((c >> 1) & 0x7F7F7F7Fu);
      });
      return true;
    default: return false;
  }
}

// Plain fill at other weights: colour channels move toward the colour, alpha
// toward the weight itself.
void PlainFill(const FillArea& a, const int* c, int iw) {
  if (iw <= 0) return;
  ForEachPixel(a, [&](std::uint8_t* d) {
    for (int ch = 0; ch < 3; ++ch)
      d[ch] = std::uint8_t(c[ch] + pixblend::Div256((d[ch] - c[ch]) * (256 - iw)));
    d[3] = std::uint8_t(iw + pixblend::Div256((d[3] - iw) * (256 - iw)));
  });
}

}  // namespace

void PIX_FillRectangle(PIX_IBitmap* dest, int x, int y, int w, int h, Pixel32 colour, float weight,
                       int mode) {
  if (!dest) return;
  // BlitUseAlpha scales the weight by the colour's alpha: alpha 128 at weight 1 gives about 0.5.
  if (mode & BlitUseAlpha) weight *= float(PIX_ChannelOf(colour, PIX_Alpha)) / 255.0f;
  // Negative x or y shortens the fill; the rest is cut at the bitmap's edge.
  const PIX_Rect fill = PIX_ClipRect(PIX_RectAt(x, y, w, h), PIX_BoundsOf(*dest));
  std::uint8_t* pixels = reinterpret_cast<std::uint8_t*>(dest->PixelData());
  if (weight == 0.0f || !pixels || dest->RowSpan() == 0 || fill.HasNoArea()) return;

  const std::ptrdiff_t span = std::ptrdiff_t(dest->RowSpan()) * 4;
  FillArea area;
  area.columns = int(fill.Width());
  area.rows = int(fill.Height());
  // Bottom-up rows are walked in memory order from the lowest one.
  const std::ptrdiff_t firstRow = dest->IsBottomUp() ? dest->Height() - fill.bottom : fill.top;
  area.first = pixels + firstRow * span + std::ptrdiff_t(fill.left) * 4;
  area.step = span;

  const int iw = pixblend::IntWeight(weight, pixblend::kMaxFillIntWeight);
  const int low = mode & 0xFF;
  // Shortcuts apply only to plain copy at weights 256, 128, 64 and 192, and there the colour's
  // alpha byte is blended like the other bytes.
  if (low == BlitCopy && PlainFillShortcut(area, colour, iw)) return;
  // A weight that rounds to zero changes nothing in any mode.
  if (iw == 0) return;
  // The colour as a source pixel whose alpha is the weight.
  const int src[4] = {PIX_ChannelOf(colour, PIX_Blue), PIX_ChannelOf(colour, PIX_Green),
                      PIX_ChannelOf(colour, PIX_Red), iw};
  switch (low) {
    case BlitCopy: return PlainFill(area, src, iw);
    case BlitAdd: return ForEachPixel(area, [&](std::uint8_t* d) { pixblend::Add(d, src, iw); });
    case BlitDodge:
      return ForEachPixel(area, [&](std::uint8_t* d) { pixblend::Dodge(d, src, iw); });
    case BlitMultiply:
      return ForEachPixel(area, [&](std::uint8_t* d) { pixblend::Multiply(d, src, iw); });
    case BlitOverlay:
      return ForEachPixel(area, [&](std::uint8_t* d) { pixblend::Overlay(d, src, iw); });
    case BlitHsvAdjust:
      return ForEachPixel(area, [&](std::uint8_t* d) { pixblend::HsvAdjust(d, src, iw); });
    default: return;
  }
}
