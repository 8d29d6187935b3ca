// The long accuracy scan of the signal path's math (not part of the test
// run; scripts/dspmath-scan runs it): per function and range, N random
// arguments against MPFR. Prints the worst error in ulps and the fraction not
// correctly rounded, for our functions and, for comparison, the system's.
//   dspmath_scan [arguments per range, default 1000000] [seed]
#include <cstdio>
#include <cstdlib>
#include <random>

#include "tests/dspmath/MathRanges.h"
#include "tests/dspmath/MathReference.h"

namespace {

struct Tally {
  long wrong = 0;
  double worst = 0.0;
  void Add(mathref::Function f, const mathref::Argument& a, double got, double want) {
    if (mathref::SameResult(got, want)) return;
    ++wrong;
    const double ulps = mathref::UlpError(f, a.x, a.n, got);
    if (ulps > worst) worst = ulps;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 1000000;
  const unsigned long seed = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1;
  if (count <= 0) {
    std::fprintf(stderr, "dspmath_scan: the argument count must be a positive number\n");
    return 2;
  }
  std::mt19937_64 rng(seed);
  std::printf("%-7s %-11s %10s | %-24s | %-24s\n", "", "range", "arguments",
              "ours: not CR, worst ulp", "system: not CR, worst ulp");
  for (const mathref::Range& r : mathref::Ranges()) {
    Tally ours, system;
    for (long i = 0; i < count; ++i) {
      const mathref::Argument a = mathref::Draw(r, rng);
      const double want = mathref::CorrectlyRounded(r.f, a.x, a.n);
      ours.Add(r.f, a, mathref::Ours(r.f, a.x, a.n), want);
      system.Add(r.f, a, mathref::System(r.f, a.x, a.n), want);
    }
    // Where every result is correctly rounded, the error is below half an ulp.
    char oursWorst[32], systemWorst[32];
    std::snprintf(oursWorst, sizeof oursWorst, ours.wrong ? "%.3f" : "< 0.5", ours.worst);
    std::snprintf(systemWorst, sizeof systemWorst, system.wrong ? "%.3f" : "< 0.5", system.worst);
    std::printf("%-7s %-11s %10ld | %9.2e %14s | %9.2e %14s\n", mathref::NameOf(r.f).c_str(),
                r.what, count, static_cast<double>(ours.wrong) / count, oursWorst,
                static_cast<double>(system.wrong) / count, systemWorst);
    std::fflush(stdout);
  }
  return 0;
}
