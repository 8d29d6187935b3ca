#include "dspmath/DspMath.h"
#include "dspmath/DspMathAccurate.h"
#include "dspmath/ExpKernel.h"
#include "dspmath/MathTables.h"

namespace dspmath {
namespace {

// The fast first try for 2^-27 <= ax < 22: tanh ax = E / (E + 2) with
// E = e^(2ax) − 1 from the fast exponential, in plain double with
// compensated steps. *out is sure when true; false sends the caller to the
// double-double evaluation.
bool FastTanh(double ax, double* out) {
  if (ax < 1.0 / 16.0) {
    // The quiet signal's common case: the series x + c3·x³ + ... + c15·x¹⁵,
    // the tail below 2^-9 of x and good to 2^-50 of itself.
    const double* c = tables::kTanhSeries;
    const double u = ax * ax;
    const double tail =
        ax * u * (c[0] + u * (c[1] + u * (c[2] + u * (c[3] + u * (c[4] + u * (c[5] + u * c[6]))))));
    return RoundsSurely(ax, tail, Abs(tail) * 0x1p-49 + ax * 0x1p-72, out);
  }
  const FastExpParts fast = FastExpKernel(2.0 * ax, 0.0);
  Dd e = fast.em1;
  if (fast.k != 0) {
    // 2^e·t·(1 + em1) − 1 = (2^e·t − 1) + 2^e·t·em1: the first sum and the
    // leading product exact, and the two parts far from cancelling (the
    // first is at least 2^(1/64) − 1, the second at most half of it).
    const Dd t = tables::kExp2Sixtyfourths[fast.k & 63];
    const double scale = PowerOfTwo(fast.e);
    const Dd a = TwoSum(t.hi * scale, -1.0);
    const Dd p = TwoProd(t.hi * scale, fast.em1.hi);
    const Dd s = TwoSum(a.hi, p.hi);
    e = FastTwoSum(s.hi,
                   s.lo + (a.lo + p.lo + scale * (t.lo + t.hi * fast.em1.lo + t.lo * fast.em1.hi)));
  }
  // q = E / (E + 2) with one correction step.
  const Dd d = TwoSum(e.hi, 2.0);
  const double dl = d.lo + e.lo;
  const double q = e.hi / d.hi;
  const Dd qd = TwoProd(q, d.hi);
  const double residual = ((e.hi - qd.hi) - qd.lo) + (e.lo - q * dl);
  const Dd t = FastTwoSum(q, residual / d.hi);
  // E carries 2^-62 and E + 2 as much: 2^-60 covers both and the division.
  return RoundsSurely(t.hi, t.lo, t.hi * 0x1p-60, out);
}

template <bool kTryFast>
double TanhOf(double x) {
  const double ax = Abs(x);
  // tanh(x) = x − x³/3 + ... rounds to x below 2^-27 (±0 and subnormals too).
  if (ax < 0x1p-27) return x;
  if (!(ax < 22.0)) {
    if (x != x) return x + x;
    return CopySign(1.0, x);  // 1 − tanh(22) < 2^-62: rounds to ±1; ±inf too
  }
  double result;
  if (kTryFast && FastTanh(ax, &result)) return CopySign(result, x);
  // The same in double-double, about 2^-100.
  const ExpParts p = ExpKernel(2.0 * ax, 0.0);
  Dd em1 = p.em1;
  if (p.k != 0) {
    // 2^e·table·(1 + em1) − 1: at least 2^(1/64) − 1 apart from zero.
    em1 = Add(Scale(ExpMantissa(p), p.e), -1.0);
  }
  const Dd t = Div(em1, Add(em1, 2.0));
  return CopySign(t.hi + t.lo, x);
}

}  // namespace

double Tanh(double x) { return TanhOf<true>(x); }
double TanhAccurate(double x) { return TanhOf<false>(x); }

}  // namespace dspmath
