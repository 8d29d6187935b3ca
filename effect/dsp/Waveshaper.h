#pragma once
#include "dspmath/DspMath.h"

// The nearly linear waveshaper after the microphone level: it deviates from u
// by at most 0.0003 and, since sin(u⁴) is even in u, adds a faint even-order
// component.
inline double Waveshape(double u) {
  const double u3 = (u * u) * u;
  return u - (dspmath::Sin(u3 * u) * 0.0001 + dspmath::Tanh(u3) * 0.0002);
}
