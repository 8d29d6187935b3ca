#pragma once
// Limits on what a host may ask of the effect, shared by both bindings.

// Scratch buffers hold at most this many frames: a host that announces a
// larger block (or an absurd one) gets buffers of this length, and its longer
// calls are processed in slices of it, so no request can allocate gigabytes.
constexpr int kMaxScratchFrames = 1 << 16;

// The sample rates a host can hand the effect. The cabinet's sections are
// bilinear images of analog prototypes whose coefficients grow with powers
// of the rate up to the seventh, run in direct form. Driven with full-scale
// noise for 400,000 samples at every reachable control setting, they stay
// finite and bounded from 20 Hz up; at 10 Hz and below the character section
// diverges, so the low end keeps a margin and takes 100 Hz (hosts and test
// tools use odd low rates such as 1,234.5678 Hz). At the top the poles crowd
// towards z = 1 and rounding of the coefficients decides stability: the
// character and microphone sections diverge at some settings from about
// 800 kHz (the character section at a few already at 768 kHz, the highest
// rate any converter offers, kept as the top), so no rate above is taken. A
// binding keeps its last good rate when a host asks for any other; NaN and
// infinities are outside.
constexpr double kMinSampleRate = 100.0;
constexpr double kMaxSampleRate = 768000.0;

inline bool IsUsableSampleRate(double rate) {
  return rate >= kMinSampleRate && rate <= kMaxSampleRate;
}
