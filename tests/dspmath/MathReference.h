#pragma once
#include <string>

// The correctly rounded results of the signal path's functions from MPFR,
// and the error of a result in units in the last place of the exact value.
namespace mathref {

enum class Function { kSin, kTanh, kExp, kExp10, kPowInt };

std::string NameOf(Function f);

// The double nearest to f(x) (f(x, n) for kPowInt), subnormals included.
double CorrectlyRounded(Function f, double x, int n = 0);

// |result − f(x)| in units of the last place of f(x) (the spacing of doubles
// at f(x), 2^-1074 below the normal range), from a 300-bit value of f(x).
double UlpError(Function f, double x, int n, double result);

}  // namespace mathref
