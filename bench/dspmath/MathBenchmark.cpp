// Each function of the signal path's math against the system's C library, in
// ns per call, over arguments from the signal path's own ranges.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/common/PerItemReporter.h"
#include "dspmath/DspMath.h"

namespace {

// Every argument table has this many values; PerItemReporter divides each iteration's CPU time by
// it, so the figures are per call.
constexpr int kCount = 1024;

// Each table comes from its own fixed seed, and both functions of a pair read the same table, so
// they see identical arguments.
std::vector<double> Uniform(double lo, double hi, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> d(lo, hi);
  std::vector<double> v(kCount);
  for (double& x : v) x = d(rng);
  return v;
}

// sin(u⁴) for the waveshaper's u: a quiet to loud signal, and a hot one.
const std::vector<double> kSinQuiet = [] {
  std::vector<double> v = Uniform(-1.2, 1.2, 1);
  // The fourth power maps u in [-1.2, 1.2] to 0 up to 1.2⁴ ≈ 2.07, never negative.
  for (double& x : v) x = x * x * x * x;
  return v;
}();
const std::vector<double> kSinHot = Uniform(100.0, 10000.0, 2);
const std::vector<double> kTanh = [] {
  std::vector<double> v = Uniform(-1.2, 1.2, 3);
  // Cubing keeps the sign, so the arguments run from -1.728 to 1.728.
  for (double& x : v) x = x * x * x;
  return v;
}();
// Both bounds are negative, with the lower one first as the distribution requires: -2π/8000 up to
// -2π/768000.
const std::vector<double> kPole =
    Uniform(-6.283185307179586 / 8000.0, -6.283185307179586 / 768000.0, 4);
const std::vector<double> kLevel = Uniform(-2.175, -0.725, 5);
const std::vector<double> kRates = Uniform(8000.0, 768000.0, 6);

template <class F>
void Run(benchmark::State& state, const std::vector<double>& args, F f) {
  // Summing the results and handing the sum to DoNotOptimize keeps the calls from being optimised
  // away.
  for (auto _ : state) {
    double sum = 0.0;
    for (double x : args) sum += f(x);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

// Defines and registers name_ours and name_system over the same table; main pairs them by these
// suffixes.
#define MATH_PAIR(name, args, ours, system)        \
  void name##_ours(benchmark::State& s) {          \
    Run(s, args, [](double x) { return ours; });   \
  }                                                \
  void name##_system(benchmark::State& s) {        \
    Run(s, args, [](double x) { return system; }); \
  }                                                \
  BENCHMARK(name##_ours);                          \
  BENCHMARK(name##_system);

MATH_PAIR(sin_quiet, kSinQuiet, dspmath::Sin(x), std::sin(x))
MATH_PAIR(sin_hot, kSinHot, dspmath::Sin(x), std::sin(x))
MATH_PAIR(tanh, kTanh, dspmath::Tanh(x), std::tanh(x))
MATH_PAIR(exp_pole, kPole, dspmath::Exp(x), std::exp(x))
MATH_PAIR(exp10_level, kLevel, dspmath::Exp10(x), std::pow(10.0, x))
MATH_PAIR(pow_rate7, kRates, dspmath::PowInt(x, 7), std::pow(x, 7))

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  PerItemReporter reporter(kCount);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Each pair's ns per call and their ratio.
  for (const auto& entry : reporter.nsPerItem) {
    const std::string& name = entry.first;
    // For example tanh_ours gives base tanh and looks up tanh_system; a result without its
    // partner, as under a filter, prints nothing. A ratio above 1 means ours is slower.
    const size_t cut = name.rfind("_ours");
    if (cut == std::string::npos) continue;
    const std::string base = name.substr(0, cut);
    auto system = reporter.nsPerItem.find(base + "_system");
    if (system == reporter.nsPerItem.end()) continue;
    std::printf("%-12s ours %6.1f ns, system %6.1f ns per call (%.2fx)\n", base.c_str(),
                entry.second, system->second, entry.second / system->second);
  }
  benchmark::Shutdown();
  return 0;
}
