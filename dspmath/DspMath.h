#pragma once

// The transcendental functions of the signal path, ours on every system: the
// same bits from every C runtime, compiler and operating system. Each result
// is the double nearest to the exact value (evaluated to about 100 bits and
// rounded once), so it agrees with any correctly rounded library; special
// values follow the C functions of the same name (±0, subnormals, ±inf, NaN).
// Plain functions of their argument: no state, no errno, callable on any
// thread.
namespace dspmath {

// sin(x), with an exact reduction modulo π/2 for arguments of any size.
double Sin(double x);

// tanh(x).
double Tanh(double x);

// e^x.
double Exp(double x);

// 10^x: the same as pow(10, x).
double Exp10(double x);

// x^n for an integer n: the same as pow(x, n).
double PowInt(double x, int n);

}  // namespace dspmath
