#include "dspmath/DspMath.h"
#include "dspmath/DspMathAccurate.h"
#include "dspmath/ExpKernel.h"
#include "dspmath/MathTables.h"

namespace dspmath {
namespace {

// e^(xh + xl) from the fast kernel, when its rounding is certain and the
// result normal (then the scaling is exact).
bool FastExp(double xh, double xl, double* out) {
  const FastExpParts fast = FastExpKernel(xh, xl);
  if (fast.e <= -1022 || fast.e >= 1023) return false;
  const Dd& m = fast.mantissa;
  if (!RoundsSurely(m.hi, m.lo, m.hi * kFastExpError, out)) return false;
  *out *= PowerOfTwo(fast.e);
  return true;
}

template <bool kTryFast>
double ExpOf(double x) {
  if (!(x > -746.0)) return x != x ? x + x : 0.0;  // NaN stays NaN, −inf gives +0
  if (!(x < 710.0)) return x * 0x1p1023;           // +inf, or an overflow to it
  // e^x = 1 + x + ... rounds to 1 for |x| < 2^-54, and so does 1 + x.
  if (Abs(x) < 0x1p-54) return 1.0 + x;
  double result;
  if (kTryFast && FastExp(x, 0.0, &result)) return result;
  const ExpParts p = ExpKernel(x, 0.0);
  return RoundScaled(ExpMantissa(p), p.e);
}

template <bool kTryFast>
double Exp10Of(double x) {
  if (!(x > -324.5)) return x != x ? x + x : 0.0;  // 10^-324.5 < 2^-1075
  if (!(x < 309.0)) return x * 0x1p1023;
  // 10^x = 1 + x·ln 10 + ... rounds to 1 for |x| < 2^-56, and so does 1 + x.
  if (Abs(x) < 0x1p-56) return 1.0 + x;
  // x·ln 10 to about 2^-104 relative, then e^(that).
  const Dd y0 = TwoProd(x, tables::kLn10.hi);
  const Dd y = FastTwoSum(y0.hi, y0.lo + x * tables::kLn10.lo);
  double result;
  if (kTryFast && FastExp(y.hi, y.lo, &result)) return result;
  const ExpParts p = ExpKernel(y.hi, y.lo);
  return RoundScaled(ExpMantissa(p), p.e);
}

}  // namespace

double Exp(double x) { return ExpOf<true>(x); }
double ExpAccurate(double x) { return ExpOf<false>(x); }
double Exp10(double x) { return Exp10Of<true>(x); }
double Exp10Accurate(double x) { return Exp10Of<false>(x); }

}  // namespace dspmath
