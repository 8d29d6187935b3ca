// Each function against MPFR's correctly rounded value: random arguments
// from the signal path's ranges and from the whole domain. The long scan over
// millions of arguments is bench/dspmath's dspmath_scan.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/dspmath/MathRanges.h"
#include "tests/dspmath/MathReference.h"

namespace {

using mathref::Function;

// Every sampled result is the correctly rounded one, bit for bit: from the
// functions as the effect calls them (mostly their fast first try) and from
// the double-double evaluation they fall back to.
TEST(DspMathAccuracy, CorrectlyRoundedOverEachRange) {
  using Evaluation = double (*)(Function, double, int);
  const struct {
    const char* name;
    Evaluation evaluate;
  } evaluations[] = {{"", mathref::Ours}, {" (double-double)", mathref::OursAccurate}};
  for (const auto& evaluation : evaluations) {
    std::mt19937_64 rng(2026);
    for (const mathref::Range& r : mathref::Ranges()) {
      int wrong = 0;
      double worst = 0.0;
      for (int i = 0; i < 2000; ++i) {
        const mathref::Argument a = mathref::Draw(r, rng);
        const double got = evaluation.evaluate(r.f, a.x, a.n);
        const double want = mathref::CorrectlyRounded(r.f, a.x, a.n);
        if (mathref::SameResult(got, want)) continue;
        if (++wrong <= 3) {
          ADD_FAILURE() << mathref::NameOf(r.f) << evaluation.name << "(" << std::hexfloat << a.x
                        << ", " << a.n << ") = " << got << ", correctly rounded " << want;
        }
        worst = std::max(worst, mathref::UlpError(r.f, a.x, a.n, got));
      }
      EXPECT_EQ(wrong, 0) << mathref::NameOf(r.f) << evaluation.name << " " << r.what << ", worst "
                          << worst << " ulp";
    }
  }
}

// The reference itself: a result one step off must show as an error of an ulp.
TEST(DspMathAccuracy, ReferenceSeesAnUlp) {
  const double s = mathref::CorrectlyRounded(Function::kSin, 2.0);
  EXPECT_EQ(s, std::sin(2.0));
  EXPECT_LT(mathref::UlpError(Function::kSin, 2.0, 0, s), 0.5);
  const double off = std::nextafter(s, 1.0);
  EXPECT_GT(mathref::UlpError(Function::kSin, 2.0, 0, off), 0.5);
  EXPECT_LT(mathref::UlpError(Function::kSin, 2.0, 0, off), 1.5);
  EXPECT_FALSE(mathref::SameResult(s, off));
}

}  // namespace
