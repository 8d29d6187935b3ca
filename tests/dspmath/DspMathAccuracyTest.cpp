// Each function against MPFR's correctly rounded value: random arguments
// from the signal path's ranges and from the whole domain. The long scan over
// millions of arguments is bench/dspmath's dspmath_scan.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "dspmath/DspMath.h"
#include "tests/dspmath/MathReference.h"

namespace {

using mathref::Function;

struct Range {
  Function f;
  double lo, hi;     // magnitudes; a random sign is applied when `bothSigns`
  bool logUniform;   // draw log(|x|) uniformly (ranges over many binades)
  bool bothSigns;
  int nMin, nMax;    // exponents, for kPowInt
};

const Range kRanges[] = {
    // The waveshaper: sin(u⁴) and tanh(u³), u up to about 10 for a hot input
    // through the sections' gain, and far beyond.
    {Function::kSin, 0x1p-26, 0.785, true, true, 0, 0},
    {Function::kSin, 0.785, 100.0, false, true, 0, 0},
    {Function::kSin, 100.0, 1e4, false, false, 0, 0},
    {Function::kSin, 1e4, 1e22, true, true, 0, 0},
    {Function::kSin, 1e22, 1.7e308, true, true, 0, 0},
    {Function::kTanh, 0x1p-27, 0.01, true, true, 0, 0},
    {Function::kTanh, 0.01, 2.0, false, true, 0, 0},
    {Function::kTanh, 2.0, 22.0, false, true, 0, 0},
    // The smoothers' pole, e^(−2π/fs), and the whole domain.
    {Function::kExp, 6.283185307179586 / 768000.0, 6.283185307179586 / 8000.0, false, false, 0, 0},
    {Function::kExp, 1e-300, 746.0, true, true, 0, 0},
    // The microphone level, 10^(−29·m/20) for m in 0.15 .. 0.5, and the domain.
    {Function::kExp10, 0.7, 2.2, false, false, 0, 0},
    {Function::kExp10, 1e-300, 330.0, true, true, 0, 0},
    // The sections' powers of the sample rate, and any power.
    {Function::kPowInt, 1000.0, 800000.0, false, false, 0, 7},
    {Function::kPowInt, 1e-300, 1e300, true, true, -40, 40},
};

double Draw(const Range& r, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  double x = r.logUniform ? std::exp(std::log(r.lo) + unit(rng) * (std::log(r.hi) - std::log(r.lo)))
                          : r.lo + unit(rng) * (r.hi - r.lo);
  if (r.bothSigns && (rng() & 1)) x = -x;
  // The exp and exp10 ranges of the effect are negative.
  if (!r.bothSigns && (r.f == Function::kExp || r.f == Function::kExp10)) x = -x;
  return x;
}

double Call(Function f, double x, int n) {
  switch (f) {
    case Function::kSin: return dspmath::Sin(x);
    case Function::kTanh: return dspmath::Tanh(x);
    case Function::kExp: return dspmath::Exp(x);
    case Function::kExp10: return dspmath::Exp10(x);
    case Function::kPowInt: return dspmath::PowInt(x, n);
  }
  return 0.0;
}

// Every sampled result is the correctly rounded one, bit for bit.
TEST(DspMathAccuracy, CorrectlyRoundedOverEachRange) {
  std::mt19937_64 rng(2026);
  for (const Range& r : kRanges) {
    std::uniform_int_distribution<int> exponent(r.nMin, r.nMax);
    int wrong = 0;
    double worst = 0.0;
    for (int i = 0; i < 2000; ++i) {
      const double x = Draw(r, rng);
      const int n = exponent(rng);
      const double got = Call(r.f, x, n);
      const double want = mathref::CorrectlyRounded(r.f, x, n);
      const bool same = got == want ? std::signbit(got) == std::signbit(want)
                                    : (got != got && want != want);
      if (!same) {
        if (++wrong <= 3) {
          ADD_FAILURE() << mathref::NameOf(r.f) << "(" << std::hexfloat << x << ", " << n
                        << ") = " << got << ", correctly rounded " << want;
        }
        worst = std::max(worst, mathref::UlpError(r.f, x, n, got));
      }
    }
    EXPECT_EQ(wrong, 0) << mathref::NameOf(r.f) << " on [" << r.lo << ", " << r.hi
                        << "], worst " << worst << " ulp";
  }
}

// The reference itself: a wrong result must show as an error of an ulp.
TEST(DspMathAccuracy, ReferenceSeesAnUlp) {
  const double s = mathref::CorrectlyRounded(Function::kSin, 2.0);
  EXPECT_EQ(s, std::sin(2.0));
  EXPECT_LT(mathref::UlpError(Function::kSin, 2.0, 0, s), 0.5);
  EXPECT_GT(mathref::UlpError(Function::kSin, 2.0, 0, std::nextafter(s, 1.0)), 0.5);
  EXPECT_LT(mathref::UlpError(Function::kSin, 2.0, 0, std::nextafter(s, 1.0)), 1.5);
}

}  // namespace
