#pragma once
#include "dspmath/FastMath.h"

// The nearly linear waveshaper after the microphone level: it deviates from u
// by at most 0.0003 and, since sin(u⁴) is even in u, adds a faint even-order
// component. Its sine and tanh are scaled by 1e-4 and 2e-4 before they reach
// the sample, so the fast forms (about 5e-16 from exact) move an output by
// its last bit at most. One channel (double) or two (dspmath::Double2).
template <class V>
inline V Waveshape(V u) {
  const V u3 = (u * u) * u;
  return u - (dspmath::FastSin(u3 * u) * V(0.0001) + dspmath::FastTanh(u3) * V(0.0002));
}
