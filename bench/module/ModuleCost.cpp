// The built VST2 module's processing cost per stereo frame (double precision,
// 48 kHz, 512-frame blocks), at rest and with every control moving at every
// block. Built for both systems: scripts/module-cost runs the Linux module
// natively and the Windows module under Wine on the same machine and prints
// the ratio. Plain timing, no benchmark library, so that the same program
// runs on both: the fastest of many short rounds (four blocks, about 0.2 ms),
// which on a busy machine are the ones no other process interrupted.
//   torva-module-cost [rounds, default 3000] [module, default the built one]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/common/misuse/Vst2Instance.h"

namespace {

constexpr int kBlock = 512;
constexpr int kBlocksPerRound = 4;

#ifdef _WIN32
const char* const kModule = "/TORVA.dll";
#else
const char* const kModule = "/TORVA.so";
#endif

enum class Controls { kAtRest, kAutomated };

// Nanoseconds per stereo frame over one round.
double Round(AEffect* fx, Controls controls, std::vector<double>* in, std::vector<double>* out) {
  double* inputs[2] = {in[0].data(), in[1].data()};
  double* outputs[2] = {out[0].data(), out[1].data()};
  const auto start = std::chrono::steady_clock::now();
  for (int b = 0; b < kBlocksPerRound; ++b) {
    if (controls == Controls::kAutomated) {
      const float v = (b & 1) ? 0.25f : 0.75f;
      for (int p = 0; p < 4; ++p) fx->setParameter(fx, p, v);
    }
    fx->processDoubleReplacing(fx, inputs, outputs, kBlock);
  }
  const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / (static_cast<double>(kBlocksPerRound) * kBlock);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 3000;
  if (rounds <= 0) {
    std::fprintf(stderr, "torva-module-cost: the number of rounds must be positive\n");
    return 2;
  }
  const std::string path = argc > 2 ? std::string(argv[2])
                                    : std::string(TORVA_DIST_PLATFORM_DIR) + kModule;
  Vst2Instance instance(path);
  if (!instance.Ok()) {
    std::fprintf(stderr, "torva-module-cost: cannot load the effect from %s\n", path.c_str());
    return 1;
  }
  AEffect* fx = instance.Effect();
  // Stereo noise at half scale, the same on every system.
  std::vector<double> in[2], out[2];
  uint32_t state = 7;
  for (int ch = 0; ch < 2; ++ch) {
    in[ch].resize(kBlock);
    out[ch].resize(kBlock);
    for (double& v : in[ch]) {
      state = state * 1664525u + 1013904223u;
      v = static_cast<int32_t>(state) * 0x1p-32;
    }
  }
  // Five seconds bring every smoother to rest.
  for (int b = 0; b < 5 * 48000 / (kBlock * kBlocksPerRound); ++b) {
    Round(fx, Controls::kAtRest, in, out);
  }
  const struct {
    const char* name;
    Controls controls;
  } kinds[] = {{"at rest", Controls::kAtRest}, {"automated", Controls::kAutomated}};
  for (const auto& kind : kinds) {
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
      const double ns = Round(fx, kind.controls, in, out);
      if (ns < best) best = ns;
    }
    std::printf("%s: %.1f ns per stereo frame\n", kind.name, best);
  }
  return 0;
}
