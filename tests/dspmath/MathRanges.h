#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "tests/dspmath/MathReference.h"

// The argument ranges the signal path feeds each function, and the whole
// domain, for the accuracy test and the long scan (bench/dspmath).
namespace mathref {

struct Range {
  Function f;
  double lo, hi;    // magnitudes
  bool logUniform;  // log|x| drawn uniformly (ranges over many binades)
  bool bothSigns;   // a random sign; otherwise exp's and exp10's are negative
  int nMin, nMax;   // exponents, for kPowInt
  const char* what;
};

const std::vector<Range>& Ranges();

// One argument (and exponent) drawn from the range.
struct Argument {
  double x;
  int n;
};
Argument Draw(const Range& r, std::mt19937_64& rng);

// The product's function.
double Ours(Function f, double x, int n);
// Its double-double evaluation alone, the fallback of the fast first try
// (PowInt has no other).
double OursAccurate(Function f, double x, int n);
// The system's C library: sin, tanh, exp, pow(10, x), pow(x, n).
double System(Function f, double x, int n);

// The correctly rounded result, or both NaN.
bool SameResult(double a, double b);

}  // namespace mathref
