#pragma once
#include <memory>
#include <vector>

#include "effect/TORVA.h"
#include "tools/common/EffectSettings.h"
#include "tools/torva-render/ParameterRamp.h"

// Silence processed before the first frame by default. A new instance glides
// every control up from 0, so a cold start fades the first 200 ms in (-38 dB
// at the first sample), where a host has long run the effect before the first
// note. After this long every smoother has come to rest on its target and the
// output no longer depends on the preroll at all: measured bit for bit the
// same as after 30 s at every rate from 8 kHz to 768 kHz, as is 2.5 s, while
// 2 s still differs by 1e-9 at 48 kHz and by 3e-3 at 768 kHz.
constexpr double kDefaultPrerollSeconds = 3.0;

// Drives one TORVA instance over interleaved audio the way the renderer's
// users rely on: every parameter is set (SetPlainClamped, then ParamChanged)
// before the first block, and every ramp's value at f / fs is set the same way
// at the start of each block beginning at frame f.
class EffectRunner {
 public:
  // Throws BadInput when the channel count has no configuration (only mono
  // and stereo run). Processes `prerollSeconds` of silence at the values of
  // time 0 (0: the cold start of a new instance).
  EffectRunner(double sampleRate, int blockSize, int channels, const EffectSettings& settings,
               std::vector<ParameterRamp> ramps, double prerollSeconds);

  int BlockSize() const { return blockSize_; }
  int Channels() const { return channels_; }

  // Processes `frames` (at most the block size) interleaved frames in place.
  void ProcessBlock(double* interleaved, int frames);

 private:
  void Preroll(long long frames);

  std::unique_ptr<TORVA> effect_;
  double sampleRate_;
  int blockSize_;
  int channels_;
  std::vector<ParameterRamp> ramps_;
  long long nextFrame_ = 0;
  std::vector<double> planar_[2];
};
