// Values every system must give bit for bit: the special values of each
// function and results that are exact or known. Runs natively and under Wine.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "dspmath/DoubleDouble.h"
#include "dspmath/DspMath.h"

namespace {

// Used both as an argument and as the expected marker for "any NaN".
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The smallest positive subnormal; its multiples check results that lose precision below the
// normal range.
constexpr double kMinSubnormal = std::numeric_limits<double>::denorm_min();

// Each case is a function of one double. The expected value is compared bit for bit, so the sign
// of a zero counts.
struct Case {
  const char* what;
  double (*f)(double);
  double x;
  double expected;  // NaN: any NaN
};

// These wrappers fix PowInt's exponent so it fits the one-argument pointer in Case.
double PowInt3(double x) { return dspmath::PowInt(x, 3); }
double PowInt2(double x) { return dspmath::PowInt(x, 2); }
double PowIntMinus1(double x) { return dspmath::PowInt(x, -1); }
double PowInt0(double x) { return dspmath::PowInt(x, 0); }
// Here the argument carries the exponent and the base stays 2. Every such case passes an integer,
// so the cast is exact, and PowInt is probed at its overflow (2^1024) and underflow (2^-1075)
// edges.
double PowTwoTo(double n) { return dspmath::PowInt(2.0, static_cast<int>(n)); }

// Expected zeros are signed on purpose: sin(−0) must stay −0 while (−0)² gives +0, a difference
// that == on doubles would not see. Pairs like exp 709.78/709.79 straddle the switch from finite
// to infinite.
const Case kCases[] = {
    {"sin +0", dspmath::Sin, 0.0, 0.0},
    {"sin -0", dspmath::Sin, -0.0, -0.0},
    {"sin subnormal", dspmath::Sin, -3 * kMinSubnormal, -3 * kMinSubnormal},
    {"sin tiny", dspmath::Sin, 0x1.fffffffffffffp-27, 0x1.fffffffffffffp-27},
    {"sin +inf", dspmath::Sin, kInf, kNaN},
    {"sin -inf", dspmath::Sin, -kInf, kNaN},
    {"sin NaN", dspmath::Sin, kNaN, kNaN},
    {"sin 1", dspmath::Sin, 1.0, 0x1.aed548f090ceep-1},
    {"sin 1e22", dspmath::Sin, 1e22, -0x1.b453ab76bf397p-1},
    {"sin largest", dspmath::Sin, 0x1.fffffffffffffp1023, 0x1.452fc98b34e97p-8},
    // The double closest to a multiple of π/2 (within 2^-61 of an odd one).
    {"sin near a multiple of pi/2", dspmath::Sin, 0x1.6ac5b262ca1ffp+849, 1.0},
    {"tanh +0", dspmath::Tanh, 0.0, 0.0},
    {"tanh -0", dspmath::Tanh, -0.0, -0.0},
    {"tanh subnormal", dspmath::Tanh, kMinSubnormal, kMinSubnormal},
    {"tanh +inf", dspmath::Tanh, kInf, 1.0},
    {"tanh -inf", dspmath::Tanh, -kInf, -1.0},
    {"tanh NaN", dspmath::Tanh, kNaN, kNaN},
    {"tanh 22", dspmath::Tanh, 22.0, 1.0},
    {"tanh -1", dspmath::Tanh, -1.0, -0x1.85efab514f394p-1},
    {"exp +0", dspmath::Exp, 0.0, 1.0},
    {"exp -0", dspmath::Exp, -0.0, 1.0},
    {"exp subnormal", dspmath::Exp, kMinSubnormal, 1.0},
    {"exp +inf", dspmath::Exp, kInf, kInf},
    {"exp -inf", dspmath::Exp, -kInf, 0.0},
    {"exp NaN", dspmath::Exp, kNaN, kNaN},
    {"exp overflow", dspmath::Exp, 709.79, kInf},
    {"exp largest", dspmath::Exp, 709.78, 0x1.fe9ce5c4c52b4p+1023},
    {"exp underflow", dspmath::Exp, -745.2, 0.0},
    {"exp subnormal result", dspmath::Exp, -745.0, 0x0.0000000000001p-1022},
    {"exp 1", dspmath::Exp, 1.0, 0x1.5bf0a8b145769p+1},
    {"exp10 +0", dspmath::Exp10, 0.0, 1.0},
    {"exp10 -0", dspmath::Exp10, -0.0, 1.0},
    {"exp10 +inf", dspmath::Exp10, kInf, kInf},
    {"exp10 -inf", dspmath::Exp10, -kInf, 0.0},
    {"exp10 NaN", dspmath::Exp10, kNaN, kNaN},
    {"exp10 2", dspmath::Exp10, 2.0, 100.0},
    {"exp10 22", dspmath::Exp10, 22.0, 1e22},
    {"exp10 -1", dspmath::Exp10, -1.0, 0.1},
    {"exp10 -5", dspmath::Exp10, -5.0, 1e-5},
    {"exp10 308", dspmath::Exp10, 308.0, 1e308},
    {"exp10 overflow", dspmath::Exp10, 308.26, kInf},
    {"exp10 -320", dspmath::Exp10, -320.0, 1e-320},
    {"exp10 underflow", dspmath::Exp10, -324.0, 0.0},
    {"pow x^0 of NaN", PowInt0, kNaN, 1.0},
    {"pow x^0 of inf", PowInt0, kInf, 1.0},
    {"pow +0^3", PowInt3, 0.0, 0.0},
    {"pow -0^3", PowInt3, -0.0, -0.0},
    {"pow -0^2", PowInt2, -0.0, 0.0},
    {"pow -0^-1", PowIntMinus1, -0.0, -kInf},
    {"pow -inf^3", PowInt3, -kInf, -kInf},
    {"pow inf^-1", PowIntMinus1, kInf, 0.0},
    {"pow NaN^3", PowInt3, kNaN, kNaN},
    {"pow -3^3", PowInt3, -3.0, -27.0},
    {"pow 10^-1", PowIntMinus1, 10.0, 0.1},
    {"pow subnormal^-1", PowIntMinus1, kMinSubnormal, kInf},
    {"pow 2^1023", PowTwoTo, 1023.0, 0x1p1023},
    {"pow 2^1024", PowTwoTo, 1024.0, kInf},
    {"pow 2^-1074", PowTwoTo, -1074.0, kMinSubnormal},
    {"pow 2^-1075", PowTwoTo, -1075.0, 0.0},  // a tie, to even
    {"pow large^2", PowInt2, 0x1p600, kInf},
    {"pow tiny^2", PowInt2, 0x1.8p-537, 0x1p-1073},  // 2.25 units: rounds to 2
};

TEST(DspMathValues, SpecialAndKnownValuesBitForBit) {
  for (const Case& c : kCases) {
    const double got = c.f(c.x);
    // Only a NaN compares unequal to itself, so a NaN expectation accepts any NaN result
    // regardless of sign or payload.
    if (c.expected != c.expected) {
      EXPECT_TRUE(got != got) << c.what << ": " << got;
    } else {
      // Comparing bits separates +0 from −0 and a subnormal from its neighbours, which EXPECT_EQ
      // on doubles would treat as equal or would print ambiguously.
      EXPECT_EQ(dspmath::BitsOf(got), dspmath::BitsOf(c.expected))
          << c.what << ": " << got << " instead of " << c.expected;
    }
  }
}

}  // namespace
