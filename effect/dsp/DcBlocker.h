#pragma once

// Removes the DC the waveshaper's even-order term adds: a zero at DC and a
// pole at 0.999 (about 7 Hz at 44.1 kHz). For one channel (V = double) or
// both at once (V = dspmath::Double2), the same operations in each lane.
template <class V>
struct BasicDcBlocker {
  V previousInput = V(0.0);
  V previousOutput = V(0.0);

  V Step(V x) {
    const V y = V(0.999) * previousOutput + (x - previousInput);
    previousInput = x;
    previousOutput = y;
    return y;
  }

  V StateSum() const { return previousInput + previousOutput; }
};

using DcBlocker = BasicDcBlocker<double>;
