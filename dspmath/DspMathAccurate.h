#pragma once

// The double-double evaluations on their own, without the fast first try:
// what each function falls back to when the fast result's rounding is not
// certain. The same results as the functions of DspMath.h; for tests, which
// reach this path otherwise only now and then.
namespace dspmath {

double SinAccurate(double x);
double TanhAccurate(double x);
double ExpAccurate(double x);
double Exp10Accurate(double x);

}  // namespace dspmath
