/*
 * Resamples a top-down bitmap to a given size with a separable Catmull-Rom filter. The source
 * becomes premultiplied floats, a horizontal pass brings each source row to the destination width,
 * and a vertical pass then builds each destination row, which is unpremultiplied and rounded to 8
 * bits. MakeTaps precomputes, per destination column and row, the first source index and the
 * normalised weights both passes read.
 */
#include "pix/PIX_Resample.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace {

// The Catmull-Rom cubic: 1 at distance 0, 0 at distances 1 and 2, negative lobes between 1 and 2,
// and nothing beyond 2.
double CatmullRom(double x) {
  x = std::fabs(x);
  if (x < 1.0) return 1.5 * x * x * x - 2.5 * x * x + 1.0;
  if (x < 2.0) return -0.5 * x * x * x + 2.5 * x * x - 4.0 * x + 2.0;
  return 0.0;
}

// Per destination position: the first source index and normalised weights.
struct Taps {
  std::vector<int> first;
  std::vector<int> count;
  std::vector<float> weights;  // count[i] per position, `width` apart
  int width = 0;
};

// Maps each destination pixel centre, shifted by offset, back into source coordinates. For
// example, at scale 0.5: stretch is 2, support 4, width 9; position 0 has centre 0.5 and lo -3,
// and the ninth tap lies 2.25 scaled units out, so count is 8. Dividing by the sum keeps a flat
// area's colour unchanged.
Taps MakeTaps(int dstLength, double scale, double offset) {
  Taps t;
  // Shrinking widens the kernel to cover every source pixel.
  const double stretch = scale < 1.0 ? 1.0 / scale : 1.0;
  const double support = 2.0 * stretch;
  t.width = int(std::ceil(2.0 * support)) + 1;
  t.first.resize(std::size_t(dstLength));
  t.count.resize(std::size_t(dstLength));
  t.weights.assign(std::size_t(dstLength) * std::size_t(t.width), 0.0f);
  for (int i = 0; i < dstLength; ++i) {
    const double centre = (i + 0.5 + offset) / scale - 0.5;
    // The first integer strictly above centre - support; at exactly support the kernel is zero
    // anyway.
    const int lo = int(std::floor(centre - support)) + 1;
    double sum = 0.0;
    int n = 0;
    std::vector<double> w(std::size_t(t.width), 0.0);
    for (int k = 0; k < t.width; ++k) {
      const double v = CatmullRom((lo + k - centre) / stretch);
      w[std::size_t(k)] = v;
      sum += v;
      // Trailing zero weights are trimmed from count so the passes skip them.
      if (v != 0.0) n = k + 1;
    }
    t.first[std::size_t(i)] = lo;
    t.count[std::size_t(i)] = n;
    for (int k = 0; k < n; ++k) {
      t.weights[std::size_t(i) * std::size_t(t.width) + std::size_t(k)] =
          float(sum != 0.0 ? w[std::size_t(k)] / sum : 0.0);
    }
  }
  return t;
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

bool PIX_Resample(const PIX_IBitmap& src, PIX_MemBitmap* dst, int dstWidth, int dstHeight,
                  double scale, double offsetX, double offsetY) {
  const int sw = src.Width(), sh = src.Height();
  const Pixel32* pixels = src.PixelData();
  // Rows are read as PixelData plus y times RowSpan, which holds only for a top-down source. The
  // scale bounds keep the tap width between 5 and 81.
  if (!dst || !pixels || sw <= 0 || sh <= 0 || dstWidth <= 0 || dstHeight <= 0 ||
      !(scale > 0.05 && scale < 20.0) || dstWidth > 1 << 15 || dstHeight > 1 << 15 ||
      src.IsBottomUp()) {
    return false;
  }
  dst->SetSize(dstWidth, dstHeight);
  if (dst->Width() != dstWidth || !dst->PixelData()) return false;

  // Premultiplied floats of the source, row by row.
  std::vector<float> pre(std::size_t(sw) * std::size_t(sh) * 4);
  for (int y = 0; y < sh; ++y) {
    const Pixel32* row = pixels + std::ptrdiff_t(y) * src.RowSpan();
    float* out = &pre[std::size_t(y) * std::size_t(sw) * 4];
    for (int x = 0; x < sw; ++x) {
      const Pixel32 p = row[x];
      const float a = float(PIX_ChannelOf(p, PIX_Alpha)) / 255.0f;
      out[4 * x + 0] = float(PIX_ChannelOf(p, PIX_Red)) * a;
      out[4 * x + 1] = float(PIX_ChannelOf(p, PIX_Green)) * a;
      out[4 * x + 2] = float(PIX_ChannelOf(p, PIX_Blue)) * a;
      out[4 * x + 3] = a * 255.0f;
    }
  }

  const Taps h = MakeTaps(dstWidth, scale, offsetX);
  const Taps v = MakeTaps(dstHeight, scale, offsetY);
  // Horizontal pass: every source row to the destination width.
  std::vector<float> mid(std::size_t(dstWidth) * std::size_t(sh) * 4, 0.0f);
  for (int y = 0; y < sh; ++y) {
    const float* in = &pre[std::size_t(y) * std::size_t(sw) * 4];
    float* out = &mid[std::size_t(y) * std::size_t(dstWidth) * 4];
    for (int i = 0; i < dstWidth; ++i) {
      const float* w = &h.weights[std::size_t(i) * std::size_t(h.width)];
      float acc[4] = {0, 0, 0, 0};
      for (int k = 0; k < h.count[std::size_t(i)]; ++k) {
        // Taps before the first or past the last source pixel repeat the edge pixel.
        const float* s = in + 4 * Clamp(h.first[std::size_t(i)] + k, 0, sw - 1);
        for (int c = 0; c < 4; ++c) acc[c] += w[k] * s[c];
      }
      for (int c = 0; c < 4; ++c) out[4 * i + c] = acc[c];
    }
  }
  // Vertical pass, then back to straight 8-bit colour.
  for (int j = 0; j < dstHeight; ++j) {
    const float* w = &v.weights[std::size_t(j) * std::size_t(v.width)];
    Pixel32* out = dst->PixelData() + std::ptrdiff_t(j) * dst->RowSpan();
    for (int i = 0; i < dstWidth; ++i) {
      float acc[4] = {0, 0, 0, 0};
      for (int k = 0; k < v.count[std::size_t(j)]; ++k) {
        const int y = Clamp(v.first[std::size_t(j)] + k, 0, sh - 1);
        const float* s = &mid[(std::size_t(y) * std::size_t(dstWidth) + std::size_t(i)) * 4];
        for (int c = 0; c < 4; ++c) acc[c] += w[k] * s[c];
      }
      // Negative lobes can carry the sum below 0 or above 255, so alpha is clamped here and each
      // colour after unpremultiplying.
      const float a = acc[3] < 0.0f ? 0.0f : (acc[3] > 255.0f ? 255.0f : acc[3]);
      const int alpha = int(a + 0.5f);
      // A fully transparent result is stored as 0 and never divided by its alpha.
      if (alpha == 0) {
        out[i] = 0;
        continue;
      }
      const float unpremul = 255.0f / a;
      int rgb[3];
      for (int c = 0; c < 3; ++c) {
        const float value = acc[c] * unpremul;
        rgb[c] = value <= 0.0f ? 0 : (value >= 255.0f ? 255 : int(value + 0.5f));
      }
      out[i] = PIX_MakePixel(rgb[0], rgb[1], rgb[2], alpha);
    }
  }
  return true;
}
