/*
 * Computes reference values with MPFR. Evaluate applies a function at the precision of its output
 * variable. CorrectlyRounded rounds to 53 bits inside the double exponent range, subnormals
 * included. UlpError measures a result against a 300-bit value in units of the last place.
 */
#include "tests/dspmath/MathReference.h"

#include <mpfr.h>

namespace mathref {
namespace {

// x converts exactly at 53 bits. The returned ternary value gives the sign of y's rounding error,
// which the range and subnormal steps need.
int Evaluate(Function f, mpfr_t y, double x, int n) {
  mpfr_t a;
  mpfr_init2(a, 53);
  mpfr_set_d(a, x, MPFR_RNDN);
  int t = 0;
  switch (f) {
    case Function::kSin: t = mpfr_sin(y, a, MPFR_RNDN); break;
    case Function::kTanh: t = mpfr_tanh(y, a, MPFR_RNDN); break;
    case Function::kExp: t = mpfr_exp(y, a, MPFR_RNDN); break;
    case Function::kExp10: t = mpfr_exp10(y, a, MPFR_RNDN); break;
    case Function::kPowInt: t = mpfr_pow_si(y, a, n, MPFR_RNDN); break;
  }
  mpfr_clear(a);
  return t;
}

// The exponent range of doubles, for as long as an object of this lives.
struct DoubleExponents {
  DoubleExponents() : emin(mpfr_get_emin()), emax(mpfr_get_emax()) {
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
  }
  ~DoubleExponents() {
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
  }
  mpfr_exp_t emin, emax;
};

}  // namespace

std::string NameOf(Function f) {
  switch (f) {
    case Function::kSin: return "Sin";
    case Function::kTanh: return "Tanh";
    case Function::kExp: return "Exp";
    case Function::kExp10: return "Exp10";
    case Function::kPowInt: return "PowInt";
  }
  return "?";
}

double CorrectlyRounded(Function f, double x, int n) {
  // Constructed before evaluating so that the range check and subnormal rounding below see double
  // limits.
  DoubleExponents range;
  mpfr_t y;
  mpfr_init2(y, 53);
  int t = Evaluate(f, y, x, n);
  // Overflow becomes infinity and underflow zero. mpfr_subnormalize then rounds results below
  // 2^-1022 to fewer bits, using t so the value is not rounded twice.
  t = mpfr_check_range(y, t, MPFR_RNDN);
  mpfr_subnormalize(y, t, MPFR_RNDN);
  const double d = mpfr_get_d(y, MPFR_RNDN);
  mpfr_clear(y);
  return d;
}

double UlpError(Function f, double x, int n, double result) {
  const double rounded = CorrectlyRounded(f, x, n);
  const bool roundedNaN = rounded != rounded, resultNaN = result != result;
  // 1e300 marks a NaN or infinity mismatch as far beyond any finite ulp count.
  if (roundedNaN || resultNaN) return roundedNaN == resultNaN ? 0.0 : 1e300;
  // For infinity, x − x is NaN and so compares unequal to 0. NaN was already handled above.
  const bool roundedInf = rounded - rounded != 0.0, resultInf = result - result != 0.0;
  if (roundedInf || resultInf) return rounded == result ? 0.0 : 1e300;
  mpfr_t exact, diff;
  mpfr_init2(exact, 300);
  mpfr_init2(diff, 300);
  Evaluate(f, exact, x, n);
  mpfr_sub_d(diff, exact, result, MPFR_RNDN);
  mpfr_abs(diff, diff, MPFR_RNDN);
  // ulp of the exact value: 2^(e − 53) for exact in [2^(e−1), 2^e).
  long e = mpfr_zero_p(exact) ? -1073 : static_cast<long>(mpfr_get_exp(exact));
  // Below the normal range, double spacing stays 2^-1074 = 2^(−1021 − 53). For example, exact
  // 2^-1030 has exponent −1029, which clamps to −1021, giving an ulp of 2^-1074.
  if (e < -1021) e = -1021;
  mpfr_div_2si(diff, diff, e - 53, MPFR_RNDN);
  const double ulps = mpfr_get_d(diff, MPFR_RNDN);
  mpfr_clear(exact);
  mpfr_clear(diff);
  return ulps;
}

}  // namespace mathref
