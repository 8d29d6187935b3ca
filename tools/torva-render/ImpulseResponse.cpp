#include "tools/torva-render/ImpulseResponse.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/torva-render/EffectRunner.h"

namespace {

constexpr int kBlock = 512;
// 2^-20: -120 dBFS, exact to scale back.
constexpr double kProbeHeight = 1.0 / 1048576.0;
// The slowest part of the response (the DC blocker's pole at 0.999 per
// sample, the cabinet's low resonance in time) never rises again after a
// quarter of a second below the threshold; nothing rings for 10 s.
constexpr double kQuietSeconds = 0.25;
constexpr long long kQuietFramesAtLeast = 8192;
constexpr double kLongestSeconds = 10.0;

// Runs the probe block by block until `enough` says the response so far
// holds all that is wanted.
ImpulseResponse Probe(const EffectSettings& settings, double sampleRate,
                      const std::function<bool(const ImpulseResponse&)>& enough) {
  EffectRunner runner(sampleRate, kBlock, 2, settings, {}, kDefaultPrerollSeconds);
  ImpulseResponse r;
  std::vector<double> block(2 * kBlock);
  for (bool first = true; !enough(r); first = false) {
    std::fill(block.begin(), block.end(), 0.0);
    if (first) block[0] = block[1] = kProbeHeight;
    runner.ProcessBlock(block.data(), kBlock);
    for (int f = 0; f < kBlock; ++f) {
      r.left.push_back(block[2 * f] / kProbeHeight);
      r.right.push_back(block[2 * f + 1] / kProbeHeight);
    }
  }
  return r;
}

void Truncate(ImpulseResponse& r, long long frames) {
  r.left.resize(static_cast<size_t>(frames));
  r.right.resize(static_cast<size_t>(frames));
}

// One past the last frame within kDecayDb of the response's peak.
long long DecayedLength(const ImpulseResponse& r) {
  const double floor = r.Peak() * std::pow(10.0, -kDecayDb / 20.0);
  for (long long f = r.Frames(); f > 0; --f) {
    if (std::fabs(r.left[f - 1]) >= floor || std::fabs(r.right[f - 1]) >= floor) return f;
  }
  return 1;
}

}  // namespace

double ImpulseResponse::Peak() const {
  double peak = 0.0;
  for (double v : left) peak = std::max(peak, std::fabs(v));
  for (double v : right) peak = std::max(peak, std::fabs(v));
  return peak;
}

ImpulseResponse MeasureImpulseResponse(const EffectSettings& settings, double sampleRate,
                                       long long frames) {
  ImpulseResponse r =
      Probe(settings, sampleRate, [&](const ImpulseResponse& so) { return so.Frames() >= frames; });
  Truncate(r, frames);
  return r;
}

ImpulseResponse MeasureDecayedImpulseResponse(const EffectSettings& settings, double sampleRate) {
  const long long quiet =
      std::max(kQuietFramesAtLeast, static_cast<long long>(kQuietSeconds * sampleRate));
  const long long longest = static_cast<long long>(kLongestSeconds * sampleRate);
  ImpulseResponse r = Probe(settings, sampleRate, [&](const ImpulseResponse& so) {
    if (so.Frames() >= longest) return true;
    if (so.Frames() < quiet) return false;
    return so.Frames() - DecayedLength(so) >= quiet;
  });
  Truncate(r, std::min(DecayedLength(r), longest));
  return r;
}
