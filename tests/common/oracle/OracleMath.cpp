/*
 * Provides two fixed tables of function pointers, each built on first call and returned by
 * reference, so a cabinet can keep a reference for its whole life.
 */
#include "tests/common/oracle/OracleMath.h"

#include <cmath>

#include "dspmath/DspMath.h"
#include "dspmath/FastMath.h"

const OracleMath& SystemMath() {
  static const OracleMath math{
      [](double x) { return std::sin(x); }, [](double x) { return std::tanh(x); },
      [](double x) { return std::exp(x); }, [](double x) { return std::pow(10.0, x); },
      [](double x, int n) { return std::pow(x, n); }};
  return math;
}

const OracleMath& ProductMath() {
  static const OracleMath math{dspmath::FastSin<double>, dspmath::FastTanh<double>, dspmath::Exp,
                               dspmath::Exp10, dspmath::PowInt};
  return math;
}
