/*
 * Wraps one TORVA instance for offline rendering. The constructor prepares it, sets every
 * parameter from the settings, sizes two planar buffers to the block size and runs the preroll.
 * ProcessBlock sets each ramp's value for the block's start time. It then splits the interleaved
 * frames into those buffers, processes them in place and interleaves them back. nextFrame_ counts
 * only real frames, so the preroll does not shift ramp times.
 */
#include "tools/torva-render/EffectRunner.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/common/ToolError.h"

EffectRunner::EffectRunner(double sampleRate, int blockSize, int channels,
                           const EffectSettings& settings, std::vector<ParameterRamp> ramps,
                           double prerollSeconds)
    : effect_(static_cast<TORVA*>(CreatePluginInstance(nullptr))),
      sampleRate_(sampleRate),
      blockSize_(blockSize),
      channels_(channels),
      ramps_(std::move(ramps)) {
  if (!effect_->Prepare(sampleRate, blockSize, channels)) {
    throw BadInput("the input has " + std::to_string(channels) +
                   " channels; only mono and stereo files can be rendered");
  }
  for (int i = 0; i < TORVA::kNumParams; ++i) effect_->SetPlainValue(i, settings.values[i]);
  for (auto& channel : planar_) channel.assign(static_cast<size_t>(blockSize), 0.0);
  // This runs after the settings are applied, so the ramps override them. At 3 s and 48 kHz the
  // 144000 frames go as 281 blocks of 512 and one of 128.
  Preroll(std::llround(prerollSeconds * sampleRate));
}

// The controls settle at their values of time 0, as in a host that ran the
// effect on silence before playback started; the output is dropped.
void EffectRunner::Preroll(long long frames) {
  for (const ParameterRamp& ramp : ramps_) {
    effect_->SetPlainValue(ramp.ParamIndex(), ramp.ValueAt(0.0));
  }
  double* io[2] = {planar_[0].data(), planar_[1].data()};
  for (long long left = frames; left > 0;) {
    const int n = static_cast<int>(std::min<long long>(left, blockSize_));
    for (auto& channel : planar_) std::fill(channel.begin(), channel.begin() + n, 0.0);
    effect_->Process(io, io, n);
    left -= n;
  }
}

void EffectRunner::ProcessBlock(double* interleaved, int frames) {
  if (frames > blockSize_) frames = blockSize_;
  const double seconds = static_cast<double>(nextFrame_) / sampleRate_;
  for (const ParameterRamp& ramp : ramps_) {
    effect_->SetPlainValue(ramp.ParamIndex(), ramp.ValueAt(seconds));
  }
  double* io[2] = {planar_[0].data(), planar_[1].data()};
  for (int f = 0; f < frames; ++f) {
    for (int c = 0; c < channels_; ++c) io[c][f] = interleaved[f * channels_ + c];
  }
  effect_->Process(io, io, frames);
  for (int f = 0; f < frames; ++f) {
    for (int c = 0; c < channels_; ++c) interleaved[f * channels_ + c] = io[c][f];
  }
  nextFrame_ += frames;
}
