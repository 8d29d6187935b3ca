#pragma once
// Limits on what a host may ask of the effect, shared by both bindings.

// Scratch buffers hold at most this many frames: a host that announces a
// larger block (or an absurd one) gets buffers of this length, and its longer
// calls are processed in slices of it, so no request can allocate gigabytes.
constexpr int kMaxScratchFrames = 1 << 16;

// The sample rates a host can hand the effect: 8 kHz (the lowest rate audio
// interfaces and telephony run at) to 768 kHz (the highest any converter
// offers). The cabinet's sections are bilinear images of analog prototypes
// whose coefficients grow with powers of the rate up to the seventh; they
// stay stable from about 1 kHz to 1 MHz and diverge outside (infinite output
// within a second at 1 Hz, 10 Hz, 1.5 MHz and above), so the range keeps a
// margin on both sides. A binding keeps its last good rate when a host asks
// for any other; NaN and infinities are outside.
constexpr double kMinSampleRate = 8000.0;
constexpr double kMaxSampleRate = 768000.0;

inline bool IsUsableSampleRate(double rate) {
  return rate >= kMinSampleRate && rate <= kMaxSampleRate;
}
