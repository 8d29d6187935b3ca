/*
 * Supplies the argument ranges each function is tested over, draws random arguments from them, and
 * maps a Function to one of three evaluations: the product's, its double-double path, or the C
 * library's. Ranges builds its table once on first use. Draw turns one Range into an argument and
 * exponent. The three evaluators are plain switches over the same enum. SameResult is the bitwise
 * comparison the accuracy checks rely on.
 */
#include "tests/dspmath/MathRanges.h"

#include <cmath>
#include <cstring>

#include "dspmath/DspMath.h"
#include "dspmath/DspMathAccurate.h"

namespace mathref {

// A function-local static: built on the first call, then shared by every caller for the rest of
// the program.
const std::vector<Range>& Ranges() {
  static const std::vector<Range> ranges = {
      // The waveshaper: sin(u⁴) and tanh(u³); u reaches about 10 for a hot
      // input through the sections' gain, and any size beyond.
      {Function::kSin, 0x1p-26, 0.785, true, true, 0, 0, "u^4, quiet"},
      {Function::kSin, 0.785, 100.0, false, true, 0, 0, "u^4, loud"},
      {Function::kSin, 100.0, 1e4, false, false, 0, 0, "u^4, hot"},
      {Function::kSin, 1e4, 1e22, true, true, 0, 0, "large"},
      {Function::kSin, 1e22, 1.7e308, true, true, 0, 0, "huge"},
      {Function::kTanh, 0x1p-27, 0.01, true, true, 0, 0, "u^3, quiet"},
      {Function::kTanh, 0.01, 2.0, false, true, 0, 0, "u^3, loud"},
      {Function::kTanh, 2.0, 22.0, false, true, 0, 0, "u^3, hot"},
      // The smoothers' pole e^(−2π/fs), fs from 8 kHz to 8 MHz, and the domain.
      {Function::kExp, 6.283185307179586 / 8.0e6, 6.283185307179586 / 8000.0, true, false, 0, 0,
       "pole"},
      {Function::kExp, 1e-300, 746.0, true, true, 0, 0, "domain"},
      // The microphone level 10^(−29·m/20), m from 0.15 to 0.5, and the domain.
      {Function::kExp10, 0.7, 2.2, false, false, 0, 0, "mic level"},
      {Function::kExp10, 1e-300, 330.0, true, true, 0, 0, "domain"},
      // The sections' powers of the sample rate, and any power.
      {Function::kPowInt, 1000.0, 800000.0, false, false, 0, 7, "fs^k"},
      {Function::kPowInt, 1e-300, 1e300, true, true, -40, 40, "domain"},
  };
  return ranges;
}

Argument Draw(const Range& r, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // Ranges other than kPowInt have nMin = nMax = 0, so their n is always 0, which the other
  // functions ignore.
  std::uniform_int_distribution<int> exponent(r.nMin, r.nMax);
  // Log-uniform gives each binade equal weight: over [1e-300, 746] a linear draw falls below 1
  // only about once in 746 tries, while exp(log lo + u·(log hi − log lo)) spends most draws on
  // small magnitudes.
  double x = r.logUniform ? std::exp(std::log(r.lo) + unit(rng) * (std::log(r.hi) - std::log(r.lo)))
                          : r.lo + unit(rng) * (r.hi - r.lo);
  // With bothSigns a random bit picks the sign. Otherwise exp and exp10 ranges are magnitudes of
  // negative arguments, such as −2π/fs for the pole, and every other function keeps x positive.
  if (r.bothSigns ? (rng() & 1) != 0 : (r.f == Function::kExp || r.f == Function::kExp10)) {
    x = -x;
  }
  return {x, exponent(rng)};
}

// The final return is reached only for a value outside the enum's five cases.
double Ours(Function f, double x, int n) {
  switch (f) {
    case Function::kSin: return dspmath::Sin(x);
    case Function::kTanh: return dspmath::Tanh(x);
    case Function::kExp: return dspmath::Exp(x);
    case Function::kExp10: return dspmath::Exp10(x);
    case Function::kPowInt: return dspmath::PowInt(x, n);
  }
  return 0.0;
}

double OursAccurate(Function f, double x, int n) {
  switch (f) {
    case Function::kSin: return dspmath::SinAccurate(x);
    case Function::kTanh: return dspmath::TanhAccurate(x);
    case Function::kExp: return dspmath::ExpAccurate(x);
    case Function::kExp10: return dspmath::Exp10Accurate(x);
    // PowInt has no separate double-double path, so it is called exactly as in Ours.
    case Function::kPowInt: return dspmath::PowInt(x, n);
  }
  return 0.0;
}

double System(Function f, double x, int n) {
  switch (f) {
    case Function::kSin: return std::sin(x);
    case Function::kTanh: return std::tanh(x);
    case Function::kExp: return std::exp(x);
    // pow(10, x) stands in for exp10, and pow(x, n) promotes the int exponent to double.
    case Function::kExp10: return std::pow(10.0, x);
    case Function::kPowInt: return std::pow(x, n);
  }
  return 0.0;
}

// Two NaNs match whatever their sign or payload. Otherwise memcmp compares bits, so +0 and −0
// differ.
bool SameResult(double a, double b) {
  if (a != a || b != b) return a != a && b != b;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace mathref
