#pragma once
// Limits on what a host may ask of the effect, shared by both bindings.

// Scratch buffers hold at most this many frames: a host that announces a
// larger block (or an absurd one) gets buffers of this length, and its longer
// calls are processed in slices of it, so no request can allocate gigabytes.
constexpr int kMaxScratchFrames = 1 << 16;

// The sample rates a host can hand the effect. The cabinet's sections are
// bilinear images of analog prototypes whose coefficients grow with powers
// of the rate up to the seventh. Driven with full-scale noise and an impulse
// at every corner of the controls they can reach (and a grid inside), they
// stay finite and their impulse responses decay from 20 Hz up; at 10 Hz and
// below the character section diverges, so the low end keeps a margin and
// takes 100 Hz (hosts and test tools use odd low rates such as
// 1,234.5678 Hz). At the top the poles crowd towards z = 1: in plain doubles
// the character section's slowest pole drifts at 384 kHz and it diverges from
// about 600 kHz, so above 192 kHz the sections run in double-double. So
// realised they stay finite and decay at every setting measured up to 64 MHz
// (a quarter second of audio up to 16 MHz), where double-double rounding
// reaches the character section's margin at z = 1. The top takes 8 MHz,
// where that margin is still some 4e5 units of rounding: every rate a host or
// a validator (1,234,567.8 Hz) asks for. There the smoothers' pole
// e^(-2π/fs) is within 1e-6 of 1 and still lands on its target, and the DC
// blocker's pole does not depend on the rate. A binding keeps its last good
// rate when a host asks for any other; NaN and infinities are outside.
constexpr double kMinSampleRate = 100.0;
constexpr double kMaxSampleRate = 8000000.0;

inline bool IsUsableSampleRate(double rate) {
  return rate >= kMinSampleRate && rate <= kMaxSampleRate;
}
