#pragma once
#include "dspmath/Double2.h"
#include "dspmath/DspMath.h"

// The microphone's level, 10^(−29·m/20) for the smoothed placement m: −4.35 dB
// at position 0, −14.5 dB at position 10. Correctly rounded, unlike the
// waveshaper's terms: the level scales the whole sample, and a hot input
// (far above full scale) turns a last-bit difference of u into a different
// sin(u⁴), whose change the DC blocker then carries into the quiet samples
// after it. It changes only while the placement glides.
inline double MicLevel(double m) { return dspmath::Exp10((m * -29.0) / 20.0); }
inline dspmath::Double2 MicLevel(dspmath::Double2 m) {
  return dspmath::Double2(MicLevel(m.Left()), MicLevel(m.Right()));
}

// The level of the placement last asked for, kept: while other controls
// glide the placement stays put, and the same bits give the same level.
template <class V>
class HeldMicLevel {
 public:
  V operator()(V m) {
    if (!dspmath::SameBits(m, placement_)) {
      placement_ = m;
      level_ = MicLevel(m);
    }
    return level_;
  }

 private:
  V placement_ = V(0.0);
  V level_ = MicLevel(V(0.0));
};
