#pragma once
#include "dspmath/DoubleDouble.h"
#include "dspmath/MathTables.h"

namespace dspmath {

// e^x for x = xh + xl as 2^e · table · (1 + em1): k is the nearest integer
// to 64x/ln 2, e = floor(k / 64), table = 2^((k mod 64)/64) and em1 =
// e^r − 1 for the remainder |r| <= ln 2 / 128. Valid for |xh| < 745.
struct ExpParts {
  Dd table;
  Dd em1;
  int e;
  int k;
};

ExpParts ExpKernel(double xh, double xl);

// table · (1 + em1), the mantissa of e^x.
inline Dd ExpMantissa(const ExpParts& p) { return Add(p.table, Mul(p.table, p.em1)); }

// The fast first try: the same decomposition with em1 from a short series
// in plain double, compensated only where it matters. Every part (em1 and
// the mantissa) is within kFastExpError of its exact value, relative; the
// callers round with RoundsSurely and fall back to ExpKernel when unsure.
constexpr double kFastExpError = 0x1p-62;

struct FastExpParts {
  Dd em1;       // e^r − 1, |lo| <= ulp(hi) / 2
  Dd mantissa;  // table · (1 + em1)
  int e;
  int k;
};

inline FastExpParts FastExpKernel(double xh, double xl) {
  using namespace tables;
  const double kd = RoundToInteger(xh * k64OverLn2);
  const int k = static_cast<int>(kd);
  // As in ExpKernel: xh − k·part1 and k·part2 are exact.
  const Dd r0 = TwoSum(xh - kd * kLn2Over64Part1, -(kd * kLn2Over64Part2));
  const double rh = r0.hi;
  const double rl = r0.lo + (xl - kd * kLn2Over64Part3);
  // e^r − 1 = r + r²/2 + ...: |r| <= 2^-7.4, so the r² term is below 2^-8 of
  // r and its rounding below 2^-61 of the sum; r⁹/9! is below 2^-70.
  const auto& f = kInverseFactorial;
  const double poly =
      rh * rh *
      (f[2].hi +
       rh * (f[3].hi +
             rh * (f[4].hi + rh * (f[5].hi + rh * (f[6].hi + rh * (f[7].hi + rh * f[8].hi))))));
  FastExpParts parts;
  parts.em1 = FastTwoSum(rh, rl + (poly + rh * rl));
  // table · (1 + em1) = t + t·em1 with the leading product exact.
  const Dd t = kExp2Sixtyfourths[k & 63];
  const Dd p = TwoProd(t.hi, parts.em1.hi);
  const Dd s = TwoSum(t.hi, p.hi);
  parts.mantissa =
      FastTwoSum(s.hi, s.lo + (t.lo + p.lo + t.hi * parts.em1.lo + t.lo * parts.em1.hi));
  parts.e = k >> 6;
  parts.k = k;
  return parts;
}

}  // namespace dspmath
