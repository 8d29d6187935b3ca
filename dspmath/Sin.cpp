#include "dspmath/DspMath.h"
#include "dspmath/DspMathAccurate.h"
#include "dspmath/DoubleDouble.h"
#include "dspmath/MathTables.h"

namespace dspmath {
namespace {

constexpr double kQuarterPi = 0x1.921fb54442d18p-1;

// hi:lo = a·b exactly.
inline void Mul64(uint64_t a, uint64_t b, uint64_t* hi, uint64_t* lo) {
#if defined(__SIZEOF_INT128__)
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  *hi = static_cast<uint64_t>(p >> 64);
  *lo = static_cast<uint64_t>(p);
#else
  const uint64_t a0 = a & 0xffffffffu, a1 = a >> 32, b0 = b & 0xffffffffu, b1 = b >> 32;
  const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const uint64_t mid = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
  *lo = (mid << 32) | (p00 & 0xffffffffu);
  *hi = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
#endif
}

inline int LeadingZeros(uint64_t v) {
  int n = 0;
  while (!(v & (1ULL << 63))) {
    v <<= 1;
    ++n;
  }
  return n;
}

// floor(2/π · 2^p) mod 2^64, for 0 <= p <= 64·24.
inline uint64_t TwoOverPiWindow(int p) {
  const uint64_t* bits = tables::kTwoOverPiBits;
  const int word = p / 64;
  const int shift = p % 64;
  const uint64_t before = word > 0 ? bits[word - 1] : 0;
  if (shift == 0) return before;
  return (before << shift) | (bits[word] >> (64 - shift));
}

// ax = q·π/2 + r with |r| <= π/4, for finite ax > π/4 (Payne and Hanek):
// the product of ax's 53-bit integer significand with 256 bits of 2/π, the
// bits that make the product's integer part a multiple of 4 skipped, gives
// the quadrant and at least 190 bits of the fraction; no double closer to a
// multiple of π/2 than 2^-62 exists, so r keeps its full precision.
Dd ReduceHalfPi(double ax, int* quadrant) {
  const uint64_t bits = BitsOf(ax);
  const uint64_t m = (bits & ((1ULL << 52) - 1)) | (1ULL << 52);
  const int e = static_cast<int>(bits >> 52) - 1075;  // ax = m·2^e, e >= -53
  // Bit i of 2/π (weight 2^-i) adds m·2^(e−i), a multiple of 4 for i <= e − 2.
  // The window starts at bit e − 1; its first word is floor(2/π·2^(e+62)).
  const int p = e + 62;
  uint64_t w[4];
  for (int i = 0; i < 4; ++i) w[i] = TwoOverPiWindow(p + 64 * i);
  // P = m · w[0..3] (unit 2^-254), four limbs of 64 bits, least first.
  uint64_t hi[4], lo[4];
  for (int i = 0; i < 4; ++i) Mul64(m, w[i], &hi[i], &lo[i]);
  uint64_t limb[4];
  limb[0] = lo[3];
  uint64_t carry = 0;
  auto addc = [&carry](uint64_t a, uint64_t b) {
    const uint64_t s = a + b;
    const uint64_t c1 = s < a;
    const uint64_t t = s + carry;
    carry = c1 + (t < s);
    return t;
  };
  limb[1] = addc(hi[3], lo[2]);
  limb[2] = addc(hi[2], lo[1]);
  limb[3] = addc(hi[1], lo[0]);
  // Bits 254 and 255 are the quadrant; what lies above is a multiple of 4.
  int q = static_cast<int>(limb[3] >> 62);
  // The fraction, 254 bits, moved to the top of four words (f[3] highest).
  uint64_t f[4] = {limb[0] << 2, (limb[1] << 2) | (limb[0] >> 62), (limb[2] << 2) | (limb[1] >> 62),
                   (limb[3] << 2) | (limb[2] >> 62)};
  bool negative = false;
  if (f[3] >> 63) {
    // A fraction of one half or more: r = (fraction − 1)·π/2, one quadrant on.
    negative = true;
    q += 1;
    uint64_t c = 1;
    for (int i = 0; i < 4; ++i) {
      f[i] = ~f[i] + c;
      c = (c && f[i] == 0) ? 1 : 0;
    }
  }
  *quadrant = q & 3;
  // Normalise: the fraction is at least 2^-62, so two shifts of a word and
  // one of the leading zeros in the top word leave 128 significant bits.
  int shift = 0;
  while (f[3] == 0 && shift < 128) {
    f[3] = f[2];
    f[2] = f[1];
    f[1] = f[0];
    f[0] = 0;
    shift += 64;
  }
  if (f[3] == 0) {
    *quadrant = q & 3;
    return {0.0, 0.0};
  }
  const int lz = LeadingZeros(f[3]);
  uint64_t top = f[3], next = f[2];
  if (lz > 0) {
    top = (f[3] << lz) | (f[2] >> (64 - lz));
    next = (f[2] << lz) | (f[1] >> (64 - lz));
  }
  shift += lz;
  // fraction = top·2^(-64-shift) + next·2^(-128-shift); as a double-double,
  // the top 53 bits exactly and the following 64 bits rounded.
  const double a = static_cast<double>(top >> 11) * PowerOfTwo(-53 - shift);
  const double b = static_cast<double>((top << 53) | (next >> 11)) * PowerOfTwo(-117 - shift);
  Dd fraction = FastTwoSum(a, b);
  if (negative) fraction = Negate(fraction);
  return Mul(fraction, tables::kHalfPi);
}

struct SinCos {
  Dd sin;
  Dd cos;
};

// sin and cos of 0 <= r <= π/4 + 2^-50 as a double-double: r = j/64 + t with
// |t| <= 1/128, the table's sin and cos of j/64, and short series in t.
SinCos SinCosKernel(Dd r) {
  using namespace tables;
  const int j = static_cast<int>(r.hi * 64.0 + 0.5);
  const Dd t = TwoSum(r.hi - j * (1.0 / 64.0), r.lo);  // the difference is exact
  const Dd t2 = Mul(t, t);
  const double u = t2.hi;
  const auto& f = kInverseFactorial;
  // sin t = t − t³/3! + t⁵/5! − ...: from t⁷ on the terms are below 2^-54 of
  // t and summed in plain double.
  const double sinTail = -f[7].hi + u * (f[9].hi + u * (-f[11].hi + u * f[13].hi));
  Dd s = AddSmall(f[5], Mul(t2, sinTail));
  s = AddSmall(Negate(f[3]), Mul(t2, s));
  const Dd sinT = Add(t, Mul(Mul(t, t2), s));
  // cos t − 1 = −t²/2! + t⁴/4! − ...: from t⁶ on, plain double.
  const double cosTail = -f[6].hi + u * (f[8].hi + u * (-f[10].hi + u * f[12].hi));
  Dd c = AddSmall(f[4], Mul(t2, cosTail));
  c = AddSmall(Dd{-0.5, 0.0}, Mul(t2, c));
  const Dd cosTm1 = Mul(t2, c);

  const Dd sa = kSinCosSixtyfourths[j].sin;
  const Dd ca = kSinCosSixtyfourths[j].cos;
  // sin(a + t) = sin a + (sin a·(cos t − 1) + cos a·sin t), and likewise cos.
  SinCos out;
  out.sin = Add(sa, Add(Mul(sa, cosTm1), Mul(ca, sinT)));
  out.cos = Add(ca, Add(Mul(ca, cosTm1), Negate(Mul(sa, sinT))));
  return out;
}

// The fast first try for |x| < 2^20: x = k·π/2 + r by Cody and Waite with π/2
// in three parts, then the table's sin and cos of j/64 and short series in
// plain double around it, compensated where the leading terms meet. The
// result before its sign (*out) is sure when RoundsSurely says so; false
// sends the caller to the double-double evaluation.
bool FastSin(double ax, double* out) {
  using namespace tables;
  const double kd = RoundToInteger(ax * kTwoOverPi);
  // k < 2^20 and the first two parts carry 33 bits: ax − k·part1 and
  // k·part2 are exact, the third product is off by at most 2^-98.
  const Dd r0 = TwoSum(ax - kd * kHalfPiPart1, -(kd * kHalfPiPart2));
  const Dd r = TwoSum(r0.hi, r0.lo - kd * kHalfPiPart3);
  const int quadrant = static_cast<int>(kd) & 3;
  const bool rNegative = r.hi < 0.0;
  const double rh = rNegative ? -r.hi : r.hi;
  const double rl = rNegative ? -r.lo : r.lo;
  const int j = static_cast<int>(rh * 64.0 + 0.5);
  const double th = rh - j * (1.0 / 64.0);  // exact
  const double tl = rl;
  const double u = th * th;
  const auto& f = kInverseFactorial;
  // sin t − t and cos t − 1, |t| <= 2^-7: below 2^-16 of t and 2^-15, so
  // their rounding stays below 2^-68; the series end below 2^-72.
  const double sinTail = tl + th * u * (-f[3].hi + u * (f[5].hi + u * (-f[7].hi + u * f[9].hi)));
  const double cosTm1 = u * (-0.5 + u * (f[4].hi + u * (-f[6].hi + u * f[8].hi))) - th * tl;
  const Dd sa = kSinCosSixtyfourths[j].sin;
  const Dd ca = kSinCosSixtyfourths[j].cos;
  Dd v;
  if (quadrant & 1) {
    // cos(a + t) = cos a + (cos a·(cos t − 1) − sin a·sin t), at least 0.7.
    const Dd p = TwoProd(sa.hi, th);
    const Dd s = TwoSum(ca.hi, -p.hi);
    v = FastTwoSum(s.hi, s.lo + (ca.lo - p.lo - sa.hi * sinTail - sa.lo * th + ca.hi * cosTm1));
  } else {
    // sin(a + t) = sin a + (sin a·(cos t − 1) + cos a·sin t).
    const Dd p = TwoProd(ca.hi, th);
    const Dd s = TwoSum(sa.hi, p.hi);
    v = FastTwoSum(s.hi, s.lo + (sa.lo + p.lo + ca.hi * sinTail + ca.lo * th + sa.hi * cosTm1));
  }
  // 2^-61 relative covers the series and roundings; 2^-95 absolute the
  // reduction, when r is small after cancellation.
  const double err = Abs(v.hi) * 0x1p-61 + 0x1p-95;
  if (!RoundsSurely(v.hi, v.lo, err, out)) return false;
  const bool negative = ((quadrant & 2) != 0) != (!(quadrant & 1) && rNegative);
  if (negative) *out = -*out;
  return true;
}

template <bool kTryFast>
double SinOf(double x) {
  const double ax = Abs(x);
  // sin x = x − x³/6 + ... rounds to x below 2^-26 (±0 and subnormals too).
  if (ax < 0x1p-26) return x;
  if (!(ax <= 0x1.fffffffffffffp1023)) return x - x;  // ±inf and NaN give NaN
  double fast;
  if (kTryFast && ax < 1.0 / 128.0) {
    // The quiet signal's common case: x + x³·(−1/3! + x²/5! − ...), the tail
    // below 2^-16 of x and good to 2^-50 of itself.
    const auto& f = tables::kInverseFactorial;
    const double u = x * x;
    const double tail = x * u * (-f[3].hi + u * (f[5].hi + u * (-f[7].hi + u * f[9].hi)));
    if (RoundsSurely(x, tail, Abs(tail) * 0x1p-49 + ax * 0x1p-72, &fast)) return fast;
  } else if (kTryFast && ax < 0x1p20 && FastSin(ax, &fast)) {
    return x < 0.0 ? -fast : fast;
  }
  int quadrant = 0;
  Dd r{ax, 0.0};
  if (ax > kQuarterPi) r = ReduceHalfPi(ax, &quadrant);
  const bool rNegative = r.hi < 0.0;
  const SinCos sc = SinCosKernel(rNegative ? Negate(r) : r);
  // sin(q·π/2 + r): sin r, cos r, −sin r, −cos r.
  Dd v = (quadrant & 1) ? sc.cos : sc.sin;
  bool negate = (quadrant & 2) != 0;
  if (!(quadrant & 1) && rNegative) negate = !negate;
  if (x < 0.0) negate = !negate;
  const double result = v.hi + v.lo;
  return negate ? -result : result;
}

}  // namespace

double Sin(double x) { return SinOf<true>(x); }
double SinAccurate(double x) { return SinOf<false>(x); }

}  // namespace dspmath
