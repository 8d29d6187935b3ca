#pragma once
#include "dspmath/DoubleDouble.h"
#include "dspmath/DspMath.h"
#include "dspmath/Double2.h"

// The signal path's per-sample functions at the accuracy their use needs,
// for one channel (double) or two at once (Double2), the same bits either
// way: each lane runs the same IEEE operations in the same order, with no
// table, no branch on the value in range and no fused multiply-add (the build
// uses -ffp-contract=off), so Linux and Windows builds agree bit for bit.
//
// Each result is within about 2e-13 of max(1, |result|) of the exact value,
// not the correctly rounded double of DspMath.h: the waveshaper scales its
// sine and tanh by 1e-4 and 2e-4 before they reach a sample, and only the DC
// blocker (gain at most 1) follows, so they move an output by 4e-17 at most,
// a last bit now and then. Arguments outside the fast range (huge ones,
// infinities, NaN) take the correctly rounded functions, so special values
// behave as in C.
//
// Plain functions of their argument; any thread.
namespace dspmath {

namespace fast {

// ---- Lane primitives: the plain double twins of Double2's ----

// a < b ? a : b, as SSE2's minimum: b when either is NaN.
inline double Min(double a, double b) { return a < b ? a : b; }

// t = y + kRoundingShift holds round(y) in its low significand bits for
// |y| < 2^51; t − kRoundingShift is round(y) as a double.
constexpr double kRoundingShift = 0x1.8p52;
constexpr uint64_t kRoundingShiftBits = 0x4338000000000000ULL;

// 2^round(y) from such a t, for round(y) in −1022 .. 1023: the integer's
// bits plus the exponent bias, shifted into the exponent field (the shift's
// bits above the field fall off the top).
inline double PowerOfTwoFrom(double t) { return FromBits((BitsOf(t) + 1023) << 52); }
inline Double2 PowerOfTwoFrom(Double2 t) {
  const __m128i bits = _mm_add_epi64(_mm_castpd_si128(t.v), _mm_set1_epi64x(1023));
  return Double2(_mm_castsi128_pd(_mm_slli_epi64(bits, 52)));
}

// v with its sign flipped where round(y) in t is odd.
inline double FlipSignIfOdd(double v, double t) { return FromBits(BitsOf(v) ^ (BitsOf(t) << 63)); }
inline Double2 FlipSignIfOdd(Double2 v, Double2 t) {
  return Double2(_mm_xor_pd(v.v, _mm_castsi128_pd(_mm_slli_epi64(_mm_castpd_si128(t.v), 63))));
}

// Lanes whose argument is outside the fast range take the correctly rounded
// function; one compare decides for the common case of none.
template <double (*Accurate)(double)>
inline double Outside(double x, double fastResult, double limit) {
  return Abs(x) <= limit ? fastResult : Accurate(x);
}
template <double (*Accurate)(double)>
inline Double2 Outside(Double2 x, Double2 fastResult, double limit) {
  if (All(LessEqual(Abs(x), Double2(limit)))) return fastResult;
  const double l = x.Left(), r = x.Right();
  return Double2(Abs(l) <= limit ? fastResult.Left() : Accurate(l),
                 Abs(r) <= limit ? fastResult.Right() : Accurate(r));
}

// e^r − 1 for |r| <= ln 2 / 2 (a hair more from rounding), as r + r²·q(r)
// with q of degree 7, the series economised over the interval (Chebyshev):
// within 2e-13 of the result, tiny r keeping their relative accuracy.
template <class V>
inline V ExpM1Reduced(V r) {
  constexpr double c[] = {0x1.fffffffffe067p-2,  0x1.5555555553b7cp-3,  0x1.55555565c5e3dp-5,
                          0x1.1111111c4617bp-7,  0x1.6c166be5dbe9cp-10, 0x1.a019adaae8c13p-13,
                          0x1.a136b27e95ec9p-16, 0x1.72c721f98dce9p-19};
  V p = V(c[7]);
  for (int i = 6; i >= 0; --i) p = p * r + V(c[i]);
  return r + (r * r) * p;
}

// ln 2 in two parts; the first has 32 significant bits, so k·kLn2High is
// exact for the |k| < 2^21 used here.
constexpr double kLn2High = 0x1.62e42ff000000p-1;
constexpr double kLn2Low = -0x1.718432a1b0e26p-35;
constexpr double kInvLn2 = 0x1.71547652b82fep+0;

// y = k·ln 2 + r with |r| <= ln 2 / 2 (a hair more from rounding); t carries k.
template <class V>
inline V ReduceLn2(V y, V* t) {
  *t = y * V(kInvLn2) + V(kRoundingShift);
  const V k = *t - V(kRoundingShift);
  return (y - k * V(kLn2High)) - k * V(kLn2Low);
}

}  // namespace fast

// sin(x): x = n·π + r with |r| <= π/2 (π in three parts, the first two of
// 33 bits, so n·part is exact for |n| < 2^20), then sin r = r·(1 + r²·t(r²))
// with t of degree 6, the series of sin economised over the interval
// (Chebyshev): within 1e-13 of sin r, a zero keeping its sign.
template <class V>
inline V FastSin(V x) {
  using namespace fast;
  constexpr double kInvPi = 0x1.45f306dc9c883p-2;
  constexpr double kPi1 = 0x1.921fb54400000p+1;
  constexpr double kPi2 = 0x1.0b4611a600000p-33;
  constexpr double kPi3 = 0x1.3198a2e037073p-68;
  constexpr double kLimit = 0x1p21;
  constexpr double c[] = {-0x1.5555555555552p-3, 0x1.111111111ad54p-7,   -0x1.a01a01a01e2f0p-13,
                          0x1.71de398817109p-19, -0x1.ae6456118bb3fp-26, 0x1.61353e3b93534p-33,
                          -0x1.ae8dab794d846p-41};
  const V t = x * V(kInvPi) + V(kRoundingShift);
  const V n = t - V(kRoundingShift);
  const V r = ((x - n * V(kPi1)) - n * V(kPi2)) - n * V(kPi3);
  const V r2 = r * r;
  V p = V(c[6]);
  for (int i = 5; i >= 0; --i) p = p * r2 + V(c[i]);
  const V s = r * (V(1.0) + r2 * p);
  return Outside<dspmath::Sin>(x, FlipSignIfOdd(s, t), kLimit);
}

// tanh(x) = E / (E + 2) with E = e^(2|x|) − 1, the sign of x put back. From
// |x| = 20 on the quotient rounds to 1, so larger magnitudes are clamped
// there (which keeps 2^k in range); tiny x keep their relative accuracy
// because E is formed as 2^k·(e^r − 1) + (2^k − 1).
template <class V>
inline V FastTanh(V x) {
  using namespace fast;
  // Min with the constant first keeps a NaN (SSE2's minimum returns its
  // second operand when either is NaN).
  const V a = Min(V(20.0), Abs(x));
  V t;
  const V r = ReduceLn2(a + a, &t);
  const V scale = PowerOfTwoFrom(t);
  const V e = scale * ExpM1Reduced(r) + (scale - V(1.0));
  return CopySign(e / (e + V(2.0)), x);
}

}  // namespace dspmath
