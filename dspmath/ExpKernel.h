#pragma once
#include "dspmath/DoubleDouble.h"

namespace dspmath {

// e^x for x = xh + xl as 2^e · table · (1 + em1): k is the nearest integer
// to 64x/ln 2, e = floor(k / 64), table = 2^((k mod 64)/64) and em1 =
// e^r − 1 for the remainder |r| <= ln 2 / 128. Valid for |xh| < 745.
struct ExpParts {
  Dd table;
  Dd em1;
  int e;
  int k;
};

ExpParts ExpKernel(double xh, double xl);

// table · (1 + em1), the mantissa of e^x.
inline Dd ExpMantissa(const ExpParts& p) { return Add(p.table, Mul(p.table, p.em1)); }

}  // namespace dspmath
