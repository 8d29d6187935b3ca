#pragma once
#include <cmath>

#include "framework/plugbase/HostLimits.h"

// The rates at the edges of what the effect takes, as every binding's tests
// ask for them: the range's own ends and the odd rates Steinberg's validator
// sets up are taken; the nearest single-precision rate outside either end is
// refused (single precision so that a VST2 host's float rate is outside too).
struct SampleRateEdge {
  double rate;
  bool accepted;
};

inline const SampleRateEdge kSampleRateEdges[] = {
    {static_cast<double>(std::nextafter(static_cast<float>(kMinSampleRate), 0.0f)), false},
    {kMinSampleRate, true},
    {1234.5678, true},
    {1234567.8, true},
    {kMaxSampleRate, true},
    {static_cast<double>(std::nextafter(static_cast<float>(kMaxSampleRate), HUGE_VALF)), false},
};

// What "bounded" means for the cabinet's output at any of these rates: a
// working chain stays below about 3e3 for full-scale noise at its hottest
// settings (at 100 Hz with the controls at 0, where the three sections'
// resonances pile up just below the Nyquist frequency; below 10 from 200 Hz
// up), while a section that diverges, or rings from a stale history, passes
// 1e9 within a block or two.
constexpr double kBoundedOutput = 1.0e5;
