// The per-sample functions at the waveshaper's accuracy: close to the
// correctly rounded ones everywhere, the same special values, and the same
// bits in either lane of a pair as alone. Runs natively and under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "dspmath/DoubleDouble.h"
#include "dspmath/DspMath.h"
#include "dspmath/FastMath.h"

namespace {

using dspmath::Double2;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The same value, or both NaN.
bool Same(double a, double b) {
  return dspmath::BitsOf(a) == dspmath::BitsOf(b) || (a != a && b != b);
}

struct Function {
  const char* name;
  double (*fast)(double);
  Double2 (*pair)(Double2);
  double (*accurate)(double);
};

const Function kFunctions[] = {
    {"sin", dspmath::FastSin<double>, dspmath::FastSin<Double2>, dspmath::Sin},
    {"tanh", dspmath::FastTanh<double>, dspmath::FastTanh<Double2>, dspmath::Tanh},
};

// Within 2e-13 of max(1, |exact|) over every range the waveshaper can see,
// up to the end of the fast range and past it; tiny arguments keep their
// relative accuracy.
TEST(FastMath, CloseToTheCorrectlyRoundedFunctions) {
  const double ranges[] = {1e-300, 1e-8, 1.0, 10.0, 1e3, 0x1p21, 1e9};
  for (const Function& f : kFunctions) {
    std::mt19937_64 rng(11);
    for (double range : ranges) {
      std::uniform_real_distribution<double> d(-range, range);
      double worst = 0.0;
      for (int i = 0; i < 200000; ++i) {
        const double x = d(rng);
        const double exact = f.accurate(x);
        const double error = std::fabs(f.fast(x) - exact);
        worst = std::max(worst, range <= 1e-8 ? error / std::fabs(exact)
                                              : error / std::max(1.0, std::fabs(exact)));
      }
      EXPECT_LE(worst, range <= 1e-8 ? 1e-15 : 2e-13) << f.name << " within ±" << range;
    }
  }
}

TEST(FastMath, SpecialValuesAsTheCorrectlyRoundedFunctions) {
  const double special[] = {0.0,    -0.0,   kInf,    -kInf,  kNaN,    1e300,
                            -1e300, 5e-324, -1e-310, 0x1p21, -0x1p21, 0x1.0000000000001p21,
                            20.0,   -25.0};
  for (const Function& f : kFunctions) {
    for (double x : special) {
      const double fast = f.fast(x), accurate = f.accurate(x);
      if (x == 0.0 || !std::isfinite(x) || std::fabs(x) > 0x1p21) {
        EXPECT_TRUE(Same(fast, accurate)) << f.name << "(" << x << ") = " << fast;
      } else {
        EXPECT_NEAR(fast, accurate, 2e-13) << f.name << "(" << x << ")";
      }
    }
  }
}

// Each lane the bits of the function alone, whichever path the other lane's
// argument takes (fast range, beyond it, NaN).
TEST(FastMath, EachLaneGivesTheSingleLaneBits) {
  std::mt19937_64 rng(12);
  std::uniform_real_distribution<double> d(-40.0, 40.0);
  const double odd[] = {kNaN, kInf, 1e12, -3e6, 0.0, -0.0};
  for (const Function& f : kFunctions) {
    for (int i = 0; i < 20000; ++i) {
      const double l = i % 50 == 0 ? odd[(i / 50) % 6] : d(rng);
      const double r = i % 70 == 0 ? odd[(i / 70) % 6] : d(rng) * d(rng) * d(rng);
      const Double2 both = f.pair(Double2(l, r));
      ASSERT_TRUE(Same(both.Left(), f.fast(l))) << f.name << " left " << l;
      ASSERT_TRUE(Same(both.Right(), f.fast(r))) << f.name << " right " << r;
    }
  }
}

}  // namespace
