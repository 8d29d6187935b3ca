#pragma once
#include <vector>

#include "tools/common/EffectSettings.h"

// The cabinet's impulse response at fixed settings, measured through the
// effect itself: a stereo instance at those settings is left to settle on
// silence, as the renderer's preroll does, then fed a quiet impulse on both
// channels. The impulse is low enough that the waveshaper, the one nonlinear
// stage, is linear to far below anything a file can hold (its deviation
// grows with the cube of the level: about -280 dB here); what comes out,
// scaled back by the impulse's height (a power of two, so exactly), is the
// response of each channel.
struct ImpulseResponse {
  std::vector<double> left, right;

  long long Frames() const { return static_cast<long long>(left.size()); }
  // Settled controls give both channels the same response bit for bit; they
  // differ only if the channels' paths ever do.
  bool ChannelsDiffer() const { return left != right; }
  // The largest magnitude of either channel.
  double Peak() const;
};

// Exactly `frames` frames of the response.
ImpulseResponse MeasureImpulseResponse(const EffectSettings& settings, double sampleRate,
                                       long long frames);

// The response up to its last sample within kDecayDb of its peak: long
// enough that nothing louder than that follows.
constexpr double kDecayDb = 120.0;
ImpulseResponse MeasureDecayedImpulseResponse(const EffectSettings& settings, double sampleRate);
