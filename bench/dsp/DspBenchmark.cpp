// Cost of the cabinet per stereo frame at 48 kHz in 512-frame blocks:
//   (a) the product with settled parameters,
//   (b) the product with every parameter changing at every block,
//   (c) the floor: six sections with fixed coefficients, the level stage,
//       waveshaper, gain and DC blockers and nothing else,
//   (d) the reference model;
// and at 2 MHz, where the sections run in double-double:
//   (e) the product with settled parameters,
//   (f) the product with every parameter changing at every block;
// and at 48 kHz for a mono host (one channel in, one out):
//   (g) the product with settled parameters, per mono frame;
// and at 48 kHz, stereo:
//   (h) the product with the output level alone changing at every block.
// Targets: a/c <= 1.25 (rest costs next to nothing above the bare signal
// path), d/b >= 4 (automation is far cheaper than recomputing the plain way),
// b/a <= 2.5 (a glide costs little more than rest) and g/a <= 0.6 (mono runs
// one channel's work); h/a, e/a and f/b report what the extended precision costs
// (no target).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/common/PerItemReporter.h"
#include "effect/TORVA.h"
#include "effect/dsp/CabinetSections.h"
#include "effect/dsp/MicLevel.h"
#include "effect/dsp/Waveshaper.h"
#include "tests/common/oracle/OracleCabinet.h"

namespace {

constexpr double kRate = 48000.0;
constexpr double kHighRate = 2.0e6;
constexpr int kBlock = 512;

struct StereoNoise {
  StereoNoise() : left(kBlock), right(kBlock) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> d(-0.5, 0.5);
    for (int i = 0; i < kBlock; ++i) {
      left[i] = d(rng);
      right[i] = d(rng);
    }
  }
  std::vector<double> left, right;
};

std::unique_ptr<TORVA> NewEffect(double rate, int channels = 2) {
  std::unique_ptr<TORVA> fx(static_cast<TORVA*>(CreatePluginInstance(nullptr)));
  fx->Prepare(rate, kBlock, channels);
  return fx;
}

void CountFrames(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * kBlock); }

void ProductAtRest(benchmark::State& state, double rate) {
  auto fx = NewEffect(kRate);
  StereoNoise noise;
  std::vector<double> l(kBlock), r(kBlock);
  double* io[2] = {l.data(), r.data()};
  // Five seconds let every smoother come to rest; they stay there when the
  // rate then changes (their resting points do not depend on it), which
  // spares ten million gliding frames at 2 MHz.
  for (int i = 0; i < 5 * 48000 / kBlock; ++i) fx->Process(io, io, kBlock);
  fx->SetSampleRate(rate);
  for (auto _ : state) {
    l = noise.left;
    r = noise.right;
    fx->Process(io, io, kBlock);
    benchmark::DoNotOptimize(l.data());
  }
  CountFrames(state);
}

void MonoAtRest(benchmark::State& state) {
  auto fx = NewEffect(kRate, 1);
  StereoNoise noise;
  std::vector<double> l(kBlock);
  double* io[1] = {l.data()};
  for (int i = 0; i < 5 * 48000 / kBlock; ++i) fx->Process(io, io, kBlock);
  for (auto _ : state) {
    l = noise.left;
    fx->Process(io, io, kBlock);
    benchmark::DoNotOptimize(l.data());
  }
  CountFrames(state);
}

// Controls from `first` to Output change at every block: all of them, or
// the output level alone (a fader ride, the sections' controls at rest).
void ProductAutomated(benchmark::State& state, double rate, int first) {
  auto fx = NewEffect(rate);
  StereoNoise noise;
  std::vector<double> l(kBlock), r(kBlock);
  double* io[2] = {l.data(), r.data()};
  int block = 0;
  for (auto _ : state) {
    const double v = (block++ & 1) ? 2.5 : 7.5;
    for (int index = first; index <= TORVA::kOutput; ++index) fx->SetPlainValue(index, v);
    l = noise.left;
    r = noise.right;
    fx->Process(io, io, kBlock);
    benchmark::DoNotOptimize(l.data());
  }
  CountFrames(state);
}

// The bare signal path at the default settings, coefficients computed once:
// both channels' sections in the lanes of a pair, then level, waveshaper,
// gain and DC blockers, frame by frame.
struct Floor {
  using V = dspmath::Double2;
  Floor() {
    const V m(0.15), s(0.5), c(0.5), k(0.18);
    RatePowers fs;
    fs.Set(kRate);
    sections.character.UpdateCoefficients(fs, c, V(1.0) - (s / V(3.0) + m));
    sections.size.UpdateCoefficients(fs, k, s);
    sections.mic.UpdateCoefficients(fs, m, s / V(3.0) + m);
    level = MicLevel(m);
  }
  void Process(const double* inL, const double* inR, double* outL, double* outR, int frames) {
    for (int i = 0; i < frames; ++i) {
      const V v = sections.Process(V(inL[i], inR[i]));
      const V o = dc.Step(gain * Waveshape(level * v));
      outL[i] = o.Left();
      outR[i] = o.Right();
    }
  }
  CabinetSections<V> sections;
  BasicDcBlocker<V> dc;
  V level, gain = V(1.0);
};

void FixedSignalPath(benchmark::State& state) {
  Floor floor;
  StereoNoise noise;
  std::vector<double> l(kBlock), r(kBlock);
  for (auto _ : state) {
    floor.Process(noise.left.data(), noise.right.data(), l.data(), r.data(), kBlock);
    benchmark::DoNotOptimize(l.data());
  }
  CountFrames(state);
}

void ReferenceModel(benchmark::State& state) {
  OracleCabinet oracle;
  StereoNoise noise;
  std::vector<double> l(kBlock), r(kBlock);
  const double* in[2] = {noise.left.data(), noise.right.data()};
  double* out[2] = {l.data(), r.data()};
  int block = 0;
  for (auto _ : state) {
    const double v = (block++ & 1) ? 2.5 : 7.5;
    oracle.mic = oracle.size = oracle.character = oracle.output = v;
    oracle.ProcessBlock(in, out, kBlock, kRate);
    benchmark::DoNotOptimize(l.data());
  }
  CountFrames(state);
}

BENCHMARK_CAPTURE(ProductAtRest, 48k, kRate)->Name("a_product_at_rest");
BENCHMARK_CAPTURE(ProductAutomated, 48k, kRate, TORVA::kMic)->Name("b_product_automated");
BENCHMARK(FixedSignalPath)->Name("c_floor_fixed_path");
BENCHMARK(ReferenceModel)->Name("d_reference_model");
BENCHMARK_CAPTURE(ProductAtRest, 2MHz, kHighRate)->Name("e_product_at_rest_2mhz");
BENCHMARK_CAPTURE(ProductAutomated, 2MHz, kHighRate, TORVA::kMic)->Name("f_product_automated_2mhz");
BENCHMARK(MonoAtRest)->Name("g_product_mono_at_rest");
BENCHMARK_CAPTURE(ProductAutomated, output, kRate, TORVA::kOutput)
    ->Name("h_product_output_automated");

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  PerItemReporter reporter(kBlock);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Each benchmark by the letter its name starts with.
  std::map<std::string, double> t;
  for (const auto& entry : reporter.nsPerItem) t[entry.first.substr(0, 1)] = entry.second;
  for (const auto& entry : t)
    std::printf("%s: %.1f ns per frame\n", entry.first.c_str(), entry.second);
  if (t.count("a") && t.count("c")) {
    std::printf("a/c = %.3f (target <= 1.25)\n", t["a"] / t["c"]);
  }
  if (t.count("b") && t.count("d")) {
    std::printf("d/b = %.2f (target >= 4)\n", t["d"] / t["b"]);
  }
  if (t.count("a") && t.count("b")) {
    std::printf("b/a = %.2f (target <= 2.5)\n", t["b"] / t["a"]);
  }
  if (t.count("a") && t.count("g")) {
    std::printf("g/a = %.2f (target <= 0.6)\n", t["g"] / t["a"]);
  }
  if (t.count("a") && t.count("h")) {
    std::printf("h/a = %.2f (the output level alone gliding)\n", t["h"] / t["a"]);
  }
  if (t.count("a") && t.count("e")) std::printf("e/a = %.2f (2 MHz at rest)\n", t["e"] / t["a"]);
  if (t.count("b") && t.count("f")) std::printf("f/b = %.2f (2 MHz automated)\n", t["f"] / t["b"]);
  benchmark::Shutdown();
  return 0;
}
