#pragma once

// The transcendental functions the reference model calls. As written the
// model uses the system's C library, the yardstick the product is held to
// within a tolerance; with the product's own functions it must match the
// product bit for bit, which pins down every other step of the arithmetic.
struct OracleMath {
  double (*sin)(double);
  double (*tanh)(double);
  double (*exp)(double);
  double (*exp10)(double);        // 10^x, as pow(10, x)
  double (*powInt)(double, int);  // x^n, as pow(x, n)
};

// std::sin, std::tanh, std::exp, std::pow.
const OracleMath& SystemMath();
// The functions the effect calls: dspmath's fast sine and tanh per sample,
// its correctly rounded exp, powers of ten and integer powers.
const OracleMath& ProductMath();
