// What each format's binding adds to the effect: the same noise, 48 kHz,
// blocks of 512, controls at rest, thread CPU time per stereo frame of
//   the effect itself (the offline binding, doubles),
//   the VST2 module (processReplacing, floats), the VST3 module (process,
//   32-bit buses), the CLAP module (process, 32-bit buffers) and the LV2
//   bundle's stereo plug-in (run, through lilv),
// each loaded as a host loads it. The instances take turns, a quarter of a
// second of audio each per round; each figure is the median of its rounds,
// and a format's share is (format − effect) / effect, the target below 10 %.
#include <lilv/lilv.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/peer/LilvPeer.h"
#include "effect/TORVA.h"
#include "tests/common/clap/ClapTestHost.h"
#include "tests/common/misuse/Vst2Instance.h"
#include "tests/common/vst3/PluginSession.h"

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kBlocksPerRound = 24;
constexpr int kRounds = 41;

double ThreadNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

template <class Sample>
std::vector<std::vector<Sample>> Noise(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> d(-0.5, 0.5);
  std::vector<std::vector<Sample>> channels(2, std::vector<Sample>(kBlock));
  for (auto& channel : channels)
    for (Sample& v : channel) v = static_cast<Sample>(d(rng));
  return channels;
}

// One way of running a block, with its name.
struct Contender {
  const char* name;
  std::function<void()> block;
  std::vector<double> rounds;  // ns per frame
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  // The effect itself.
  std::unique_ptr<TORVA> effect(static_cast<TORVA*>(CreatePluginInstance(nullptr)));
  effect->Prepare(kRate, kBlock, 2);
  auto effectIn = Noise<double>(7), effectOut = Noise<double>(8);
  double* effectInPtrs[2] = {effectIn[0].data(), effectIn[1].data()};
  double* effectOutPtrs[2] = {effectOut[0].data(), effectOut[1].data()};

  // VST2.
  Vst2Instance vst2(std::string(TORVA_DIST_PLATFORM_DIR) + "/TORVA.so");
  auto vst2In = Noise<float>(7), vst2Out = Noise<float>(8);
  float* vst2InPtrs[2] = {vst2In[0].data(), vst2In[1].data()};
  float* vst2OutPtrs[2] = {vst2Out[0].data(), vst2Out[1].data()};

  // VST3.
  host::PluginSession vst3;
  if (vst3.Ok()) vst3.Prepare(2, vst3::kSample32, kBlock, kRate);
  auto vst3In = Noise<float>(7), vst3Out = Noise<float>(8);

  // CLAP.
  claphost::TestHost clapHost;
  claphost::ClapInstance clap(clapHost);
  const bool clapOk = clap.Ok() && clap.Activate(kRate, kBlock) && clap.Start();
  claphost::AudioBlock clapBlock(2, kBlock, claphost::SampleSize::Single,
                                 claphost::Placement::Separate);
  clapBlock.FillNoise(7, kBlock);

  // LV2, through lilv with this build's bundle.
  // Declared before the instance, so it outlives it.
  const std::unique_ptr<LilvWorld, decltype(&lilv_world_free)> world(lilv_world_new(),
                                                                     &lilv_world_free);
  const std::string bundle = std::string("file://") + TORVA_DIST_PLATFORM_DIR + "/TORVA.lv2/";
  LilvNode* bundleNode = lilv_new_uri(world.get(), bundle.c_str());
  lilv_world_load_bundle(world.get(), bundleNode);
  lilv_node_free(bundleNode);
  LilvPeer lv2(world.get(), "https://fennickaudiolab.example/lv2/torva/stereo", kRate, kBlock);
  const auto noise32 = Noise<float>(7);
  if (lv2.Ok()) lv2.FeedInput(noise32, 0);

  if (!vst2.Ok() || !vst3.Ok() || !clapOk || !lv2.Ok()) {
    std::fprintf(stderr,
                 "torva-binding-cost: a module did not load from %s (vst2 %d vst3 %d clap %d "
                 "lv2 %d)\n",
                 TORVA_DIST_PLATFORM_DIR, vst2.Ok(), vst3.Ok(), clapOk, lv2.Ok());
    return 1;
  }

  AEffect* fx = vst2.Effect();
  std::vector<Contender> contenders = {
      {"effect (offline, double)",
       [&] { effect->Process(effectInPtrs, effectOutPtrs, kBlock); },
       {}},
      {"VST2 (float)", [&] { fx->processReplacing(fx, vst2InPtrs, vst2OutPtrs, kBlock); }, {}},
      {"VST3 (32-bit)", [&] { vst3.Process(vst3In, vst3Out, kBlock); }, {}},
      {"CLAP (32-bit)", [&] { clap.Process(clapBlock, kBlock); }, {}},
      {"LV2 (lilv)", [&] { lv2.RunBlock(); }, {}},
  };
  // Five seconds bring every smoother to rest.
  for (Contender& c : contenders)
    for (int b = 0; b < 5 * static_cast<int>(kRate) / kBlock; ++b) c.block();
  for (int r = 0; r < kRounds; ++r) {
    for (Contender& c : contenders) {
      const double start = ThreadNanoseconds();
      for (int b = 0; b < kBlocksPerRound; ++b) c.block();
      c.rounds.push_back((ThreadNanoseconds() - start) / (kBlocksPerRound * kBlock));
    }
  }
  const double base = Median(contenders[0].rounds);
  std::printf("%-26s %10s %10s\n", "", "ns/frame", "binding");
  for (const Contender& c : contenders) {
    const double ns = Median(c.rounds);
    if (&c == &contenders[0]) {
      std::printf("%-26s %10.2f\n", c.name, ns);
    } else {
      std::printf("%-26s %10.2f %+9.1f %%  (target < 10 %%)\n", c.name, ns,
                  100.0 * (ns - base) / base);
    }
  }
  return 0;
}
