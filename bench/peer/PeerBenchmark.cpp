// TORVA beside the leanest cabinet simulators a user finds in the system's
// packages, in one small lilv host and one process: the same noise, the same
// block, every control at its default, thread CPU time per frame. The
// plug-ins of a pair take turns, a second of audio each per round, so a load
// that comes and goes on the machine falls on both; each figure is the median
// of its rounds, and the ratio is of the two medians.
//   torva-peer-bench                 TORVA stereo / mda Combo, TORVA mono / GxCabinet
//   torva-peer-bench URI [URI2]      any plug-in, or a pair (URI / URI2)
// At 48 kHz and 96 kHz in blocks of 512, and at 48 kHz in blocks of 64.
// The TORVA bundle is taken from this build's dist folder.
#include <lilv/lilv.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/peer/LilvPeer.h"

namespace {

const char* const kTorvaStereo = "https://fennickaudiolab.example/lv2/torva/stereo";
const char* const kTorvaMono = "https://fennickaudiolab.example/lv2/torva/mono";
const char* const kMdaCombo = "http://drobilla.net/plugins/mda/Combo";
const char* const kGxCabinet = "http://guitarix.sourceforge.net/plugins/gx_cabinet#CABINET";

constexpr int kRounds = 15;

struct Setting {
  double rate;
  int block;
};
constexpr Setting kSettings[] = {{48000.0, 512}, {96000.0, 512}, {48000.0, 64}};

struct Pair {
  std::string a, b;  // b empty: a alone
  std::string label;
};

// Two channels of noise at half scale, a few seconds long, fed in turn.
std::vector<std::vector<float>> Noise(int frames) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> d(-0.5f, 0.5f);
  std::vector<std::vector<float>> channels(2, std::vector<float>(frames));
  for (auto& channel : channels)
    for (float& v : channel) v = d(rng);
  return channels;
}

double ThreadNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// Runs `blocks` blocks of the noise from `*position`; nanoseconds of thread
// CPU time spent. The clock is read around the whole round, not each block:
// one reading costs about a microsecond, a cheap plug-in's whole block. The
// round's time includes copying the noise into the input ports (a few
// nanoseconds a block per channel); worker jobs, which a host runs on
// another thread, are left out.
double Run(LilvPeer& peer, const std::vector<std::vector<float>>& noise, int block, int blocks,
           int* position) {
  double spent = 0.0;
  const int length = static_cast<int>(noise[0].size());
  double start = ThreadNanoseconds();
  for (int i = 0; i < blocks; ++i) {
    if (*position + block > length) *position = 0;
    peer.FeedInput(noise, *position);
    *position += block;
    peer.RunBlock();
    if (peer.HasPendingWork()) {
      spent += ThreadNanoseconds() - start;
      peer.RunPendingWork();
      start = ThreadNanoseconds();
    }
  }
  return spent + ThreadNanoseconds() - start;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Figure {
  double median, fastest;
};

// ns per frame of each plug-in of the pair (one or two), rounds alternating.
bool Measure(LilvWorld* world, const std::vector<std::string>& uris, const Setting& s,
             std::vector<Figure>* figures) {
  std::vector<std::unique_ptr<LilvPeer>> peers;
  for (const std::string& uri : uris) {
    peers.push_back(std::make_unique<LilvPeer>(world, uri, s.rate, s.block));
    if (!peers.back()->Ok()) {
      std::fprintf(stderr, "torva-peer-bench: %s\n", peers.back()->Error().c_str());
      return false;
    }
  }
  const std::vector<std::vector<float>> noise = Noise(static_cast<int>(s.rate) * 4);
  const int blocksPerRound = static_cast<int>(s.rate) / s.block;
  std::vector<int> positions(peers.size(), 0);
  // A second each to settle: smoothers, loaded impulse responses, caches.
  for (size_t p = 0; p < peers.size(); ++p)
    Run(*peers[p], noise, s.block, blocksPerRound, &positions[p]);
  std::vector<std::vector<double>> rounds(peers.size());
  for (int r = 0; r < kRounds; ++r) {
    for (size_t p = 0; p < peers.size(); ++p) {
      const double ns = Run(*peers[p], noise, s.block, blocksPerRound, &positions[p]);
      rounds[p].push_back(ns / (static_cast<double>(blocksPerRound) * s.block));
    }
  }
  figures->clear();
  for (const auto& r : rounds)
    figures->push_back({Median(r), *std::min_element(r.begin(), r.end())});
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Pair> pairs;
  if (argc > 3) {
    std::fprintf(stderr, "usage: torva-peer-bench [URI [URI2]]\n");
    return 2;
  }
  if (argc == 1) {
    pairs = {{kTorvaStereo, kMdaCombo, "TORVA stereo / mda Combo"},
             {kTorvaMono, kGxCabinet, "TORVA mono / GxCabinet"}};
  } else {
    pairs = {{argv[1], argc > 2 ? argv[2] : "", argc > 2 ? "first / second" : argv[1]}};
  }

  LilvWorld* world = lilv_world_new();
  lilv_world_load_all(world);
  const std::string bundle = std::string("file://") + TORVA_DIST_PLATFORM_DIR + "/TORVA.lv2/";
  LilvNode* bundleNode = lilv_new_uri(world, bundle.c_str());
  lilv_world_load_bundle(world, bundleNode);
  lilv_node_free(bundleNode);

  int status = 0;
  std::printf("%-28s %8s %6s  %12s %12s  %s\n", "pair", "rate", "block", "first ns/fr",
              "second ns/fr", "ratio (medians; fastest rounds)");
  for (const Pair& pair : pairs) {
    std::vector<std::string> uris = {pair.a};
    if (!pair.b.empty()) uris.push_back(pair.b);
    for (const Setting& s : kSettings) {
      std::vector<Figure> f;
      if (!Measure(world, uris, s, &f)) {
        status = 1;
        continue;
      }
      if (f.size() == 1) {
        std::printf("%-28s %8.0f %6d  %12.2f\n", pair.label.c_str(), s.rate, s.block, f[0].median);
      } else {
        std::printf("%-28s %8.0f %6d  %12.2f %12.2f  %.2f (%.2f)\n", pair.label.c_str(), s.rate,
                    s.block, f[0].median, f[1].median, f[0].median / f[1].median,
                    f[0].fastest / f[1].fastest);
      }
      std::fflush(stdout);
    }
  }
  lilv_world_free(world);
  return status;
}
