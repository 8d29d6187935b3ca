#include "dspmath/DspMath.h"
#include "dspmath/ExpKernel.h"

namespace dspmath {

double Tanh(double x) {
  const double ax = Abs(x);
  // tanh(x) = x − x³/3 + ... rounds to x below 2^-27 (±0 and subnormals too).
  if (ax < 0x1p-27) return x;
  if (!(ax < 22.0)) {
    if (x != x) return x + x;
    return CopySign(1.0, x);  // 1 − tanh(22) < 2^-62: rounds to ±1; ±inf too
  }
  // tanh|x| = E / (E + 2) with E = e^(2|x|) − 1, which has no cancellation.
  const ExpParts p = ExpKernel(2.0 * ax, 0.0);
  Dd em1 = p.em1;
  if (p.k != 0) {
    // 2^e·table·(1 + em1) − 1: at least 2^(1/64) − 1 apart from zero.
    em1 = Add(Scale(ExpMantissa(p), p.e), -1.0);
  }
  const Dd t = Div(em1, Add(em1, 2.0));
  return CopySign(t.hi + t.lo, x);
}

}  // namespace dspmath
