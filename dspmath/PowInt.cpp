#include "dspmath/DoubleDouble.h"
#include "dspmath/DspMath.h"

namespace dspmath {

double PowInt(double x, int n) {
  if (n == 0) return 1.0;  // even for NaN, as pow(x, 0)
  const double ax = Abs(x);
  const bool negative = (BitsOf(x) >> 63) && (n & 1);
  if (ax == 0.0 || !(ax <= 0x1.fffffffffffffp1023)) {
    if (x != x) return x + x;
    // ±0 and ±inf: the sign survives odd powers; negative powers swap the two.
    const double magnitude = (ax == 0.0) == (n > 0) ? 0.0 : FromBits(0x7ffULL << 52);
    return negative ? -magnitude : magnitude;
  }
  // ax = mantissa·2^exponent with the mantissa in [1, 2), subnormals scaled up.
  uint64_t bits = BitsOf(ax);
  int exponent = 0;
  if ((bits >> 52) == 0) {
    bits = BitsOf(ax * 0x1p54);
    exponent = -54;
  }
  exponent += static_cast<int>(bits >> 52) - 1023;
  const double mantissa = FromBits((bits & ((1ULL << 52) - 1)) | (1023ULL << 52));

  // mantissa^|n| by squaring, renormalised to [1, 2) after every product so
  // that nothing overflows; the powers of two collect in `scale`.
  unsigned int count = n < 0 ? 0u - static_cast<unsigned int>(n) : static_cast<unsigned int>(n);
  Dd result{1.0, 0.0};
  Dd square{mantissa, 0.0};
  long long scale = 0, squareScale = 0;
  auto renormalise = [](Dd* v, long long* s) {
    const int e = static_cast<int>((BitsOf(v->hi) >> 52) & 0x7ff) - 1023;
    *v = Scale(*v, -e);
    *s += e;
  };
  while (true) {
    if (count & 1) {
      result = Mul(result, square);
      scale += squareScale;
      renormalise(&result, &scale);
    }
    count >>= 1;
    if (!count) break;
    square = Mul(square, square);
    squareScale *= 2;
    renormalise(&square, &squareScale);
  }
  long long total = scale + static_cast<long long>(exponent) * n;
  if (n < 0) {
    // 1 / (result·2^scale) with result in [1, 2).
    result = Div(Dd{1.0, 0.0}, result);
    total = -scale + static_cast<long long>(exponent) * n;
  }
  if (total > 4000) total = 4000;
  if (total < -4000) total = -4000;
  const double magnitude = RoundScaled(result, static_cast<int>(total));
  return negative ? -magnitude : magnitude;
}

}  // namespace dspmath
