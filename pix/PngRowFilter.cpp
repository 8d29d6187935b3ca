#include "pix/PngRowFilter.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pngrows {
namespace {

// A pixel's bytes moved whole: a 3-byte pixel travels with the byte after it,
// which the row buffers keep as slack and which is written back unchanged.
inline std::uint32_t LoadPixel(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline void StorePixel(std::uint8_t* p, std::uint32_t v, int bpp) { std::memcpy(p, &v, bpp); }

#if defined(__SSE2__)

inline __m128i Widen(std::uint32_t v) {
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(v)), _mm_setzero_si128());
}

inline std::uint32_t Narrow(__m128i v16) {
  return std::uint32_t(_mm_cvtsi128_si32(
      _mm_packus_epi16(_mm_and_si128(v16, _mm_set1_epi16(0xFF)), _mm_setzero_si128())));
}

inline __m128i Abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// The Paeth predictor of four channels: a left, b above, c above left. The
// distances |p - a|, |p - b|, |p - c| with p = a + b - c are |b - c|,
// |a - c| and |a + b - 2c|; the first smallest of them picks, a before b
// before c.
void UnfilterPaeth(std::uint8_t* x, const std::uint8_t* prior, int rowBytes, int bpp) {
  __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();
  for (int i = 0; i < rowBytes; i += bpp) {
    const __m128i b = Widen(LoadPixel(prior + i));
    const __m128i pa = Abs16(_mm_sub_epi16(b, c));
    const __m128i pb = Abs16(_mm_sub_epi16(a, c));
    const __m128i pc = Abs16(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c)));
    const __m128i least = _mm_min_epi16(pa, _mm_min_epi16(pb, pc));
    const __m128i predicted =
        Select(_mm_cmpeq_epi16(pa, least), a, Select(_mm_cmpeq_epi16(pb, least), b, c));
    a = _mm_add_epi16(Widen(LoadPixel(x + i)), predicted);
    StorePixel(x + i, Narrow(a), bpp);
    a = _mm_and_si128(a, _mm_set1_epi16(0xFF));
    c = b;
  }
}

void UnfilterAverage(std::uint8_t* x, const std::uint8_t* prior, int rowBytes, int bpp) {
  __m128i a = _mm_setzero_si128();
  for (int i = 0; i < rowBytes; i += bpp) {
    const __m128i b = Widen(LoadPixel(prior + i));
    a = _mm_add_epi16(Widen(LoadPixel(x + i)), _mm_srli_epi16(_mm_add_epi16(a, b), 1));
    StorePixel(x + i, Narrow(a), bpp);
    a = _mm_and_si128(a, _mm_set1_epi16(0xFF));
  }
}

#else

int PaethScalar(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = p > a ? p - a : a - p;
  const int pb = p > b ? p - b : b - p;
  const int pc = p > c ? p - c : c - p;
  return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

void UnfilterPaeth(std::uint8_t* x, const std::uint8_t* prior, int rowBytes, int bpp) {
  for (int i = 0; i < rowBytes; ++i) {
    const int a = i >= bpp ? x[i - bpp] : 0;
    const int c = i >= bpp ? prior[i - bpp] : 0;
    x[i] = std::uint8_t(x[i] + PaethScalar(a, prior[i], c));
  }
}

void UnfilterAverage(std::uint8_t* x, const std::uint8_t* prior, int rowBytes, int bpp) {
  for (int i = 0; i < rowBytes; ++i) {
    const int left = i >= bpp ? x[i - bpp] : 0;
    x[i] = std::uint8_t(x[i] + ((left + prior[i]) >> 1));
  }
}

#endif

void UnfilterSub(std::uint8_t* x, int rowBytes, int bpp) {
  for (int i = bpp; i < rowBytes; ++i) x[i] = std::uint8_t(x[i] + x[i - bpp]);
}

void UnfilterUp(std::uint8_t* x, const std::uint8_t* prior, int rowBytes) {
  int i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= rowBytes; i += 16) {
    const __m128i v = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(prior + i)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(x + i), v);
  }
#endif
  for (; i < rowBytes; ++i) x[i] = std::uint8_t(x[i] + prior[i]);
}

}  // namespace

bool UnfilterRow(std::uint8_t* row, const std::uint8_t* prior, int rowBytes, int bpp) {
  std::uint8_t* x = row + 1;
  switch (row[0]) {
    case 0: return true;
    case 1: UnfilterSub(x, rowBytes, bpp); return true;
    case 2:
      if (!prior) return false;
      UnfilterUp(x, prior, rowBytes);
      return true;
    case 3:
      if (!prior) return false;
      UnfilterAverage(x, prior, rowBytes, bpp);
      return true;
    case 4:
      if (!prior) return false;
      UnfilterPaeth(x, prior, rowBytes, bpp);
      return true;
    default: return false;
  }
}

void ConvertRow(const std::uint8_t* in, Pixel32* out, int pixels, int bpp) {
  if (bpp == 4) {
    // R, G, B, A read as one little-endian word is A B G R: swapping the
    // outer colour bytes gives A R G B, the Pixel32 order.
    for (int x = 0; x < pixels; ++x) {
      std::uint32_t v;
      std::memcpy(&v, in + 4 * x, 4);
      out[x] = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
    }
  } else {
    for (int x = 0; x < pixels; ++x, in += 3) out[x] = PIX_MakePixel(in[0], in[1], in[2], 255);
  }
}

void NonzeroSpan(const std::uint8_t* rgba, int pixels, int* first, int* last) {
  int a = 0, b = pixels;
#if defined(__SSE2__)
  // Four pixels at a time: the transparent margins are most of a row.
  const __m128i zero = _mm_setzero_si128();
  auto allZero = [&](int at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba + 4 * at));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)) == 0xFFFF;
  };
  while (a + 4 <= b && allZero(a)) a += 4;
  while (b - 4 >= a && allZero(b - 4)) b -= 4;
#endif
  auto isZero = [&](int at) { return LoadPixel(rgba + 4 * at) == 0; };
  while (a < b && isZero(a)) ++a;
  while (b > a && isZero(b - 1)) --b;
  *first = a < b ? a : 0;
  *last = a < b ? b : 0;
}

}  // namespace pngrows
