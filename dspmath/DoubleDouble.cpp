#include "dspmath/DoubleDouble.h"

namespace dspmath {
namespace {

// v.hi + v.lo rounded to an integer (ties to even), for |v.hi| < 2^52: the
// decision looks at the exact sum, so a low part below the precision of the
// high one still breaks a tie.
double RoundDdToInteger(Dd v) {
  double n = RoundToInteger(v.hi);
  const Dd excess = TwoSum(v.hi - n, v.lo);  // v.hi - n is exact
  if (excess.hi > 0.5 || (excess.hi == 0.5 && excess.lo > 0.0)) {
    n += 1.0;
  } else if (excess.hi < -0.5 || (excess.hi == -0.5 && excess.lo < 0.0)) {
    n -= 1.0;
  } else if ((excess.hi == 0.5 || excess.hi == -0.5) && excess.lo == 0.0) {
    // An exact tie: to the even neighbour.
    const double half = RoundToInteger(n * 0.5);
    if (half * 2.0 != n) n += excess.hi > 0.0 ? 1.0 : -1.0;
  }
  return n;
}

int ExponentOf(double v) { return static_cast<int>((BitsOf(v) >> 52) & 0x7ff) - 1023; }

}  // namespace

double RoundScaled(Dd v, int e) {
  // Far beyond any finite result either way; keeps the sums below in range.
  if (e > 4000) e = 4000;
  if (e < -4000) e = -4000;
  const double s = v.hi + v.lo;
  const int exponent = ExponentOf(s) + e;
  if (exponent > 1023) return CopySign(0x1p1023, s) * 2.0;  // overflows to ±inf
  if (exponent >= -1022) {
    // Scaling a normal result by a power of two is exact.
    const int half = e / 2;
    return s * PowerOfTwo(half) * PowerOfTwo(e - half);
  }
  // Below 2^-1075 the result rounds to zero.
  if (exponent < -1076) return CopySign(0.0, s);
  // Subnormal: count in units of 2^-1074 and round that count once.
  const int shift = e + 1074;
  const double f = PowerOfTwo(shift);
  const double units = RoundDdToInteger({v.hi * f, v.lo * f});
  return CopySign(Abs(units) * 0x1p-1074, s);
}

}  // namespace dspmath
