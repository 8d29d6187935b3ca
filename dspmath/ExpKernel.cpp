#include "dspmath/ExpKernel.h"

#include "dspmath/MathTables.h"

namespace dspmath {

ExpParts ExpKernel(double xh, double xl) {
  using namespace tables;
  const double kd = RoundToInteger(xh * k64OverLn2);
  const int k = static_cast<int>(kd);
  // r = x − k·ln2/64. The first two parts of ln2/64 carry 36 bits, so their
  // products with k (|k| < 2^17) are exact, and so is xh − k·part1, a
  // difference of nearby multiples of a common power of two.
  Dd r = TwoSum(xh - kd * kLn2Over64Part1, -(kd * kLn2Over64Part2));
  if (xl != 0.0) r = Add(r, xl);
  r = Add(r, -(kd * kLn2Over64Part3));

  // e^r − 1 = r + r²/2! + ... + r¹⁰/10!. From r⁵ on every term is below
  // 2^-44 of the sum, so it is summed in plain double; the first four terms
  // keep the full precision.
  const auto& f = kInverseFactorial;
  const double rh = r.hi;
  double tail = f[10].hi;
  for (int n = 9; n >= 5; --n) tail = f[n].hi + rh * tail;
  Dd p = AddSmall(f[4], Mul(r, tail));
  p = AddSmall(f[3], Mul(r, p));
  p = AddSmall(f[2], Mul(r, p));
  p = AddSmall(f[1], Mul(r, p));

  ExpParts parts;
  parts.table = kExp2Sixtyfourths[k & 63];
  parts.em1 = Mul(r, p);
  parts.e = k >> 6;  // floor(k / 64): the shift is arithmetic
  parts.k = k;
  return parts;
}

}  // namespace dspmath
