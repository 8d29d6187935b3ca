#pragma once
// Planar stereo host buffers for one block: a test signal in, silence out.
#include <cmath>
#include <cstddef>
#include <vector>

template <class Sample>
struct StereoBuffers {
  // Fills the inputs with `frames` frames of a quiet two-tone signal and
  // clears the outputs. The pointers stay valid until the next call.
  void Prepare(int frames) {
    const std::size_t n = static_cast<std::size_t>(frames > 0 ? frames : 0);
    in.resize(2 * n);
    out.assign(2 * n, Sample(0));
    for (std::size_t f = 0; f < n; ++f) {
      in[f] = static_cast<Sample>(0.5 * std::sin(0.013 * double(f + 1)));
      in[n + f] = static_cast<Sample>(0.5 * std::sin(0.029 * double(f + 1)));
    }
    inputs[0] = in.data();
    inputs[1] = in.data() + n;
    outputs[0] = out.data();
    outputs[1] = out.data() + n;
  }

  bool OutputsFinite() const {
    for (Sample v : out) {
      if (!std::isfinite(v)) return false;
    }
    return true;
  }

  std::vector<Sample> in, out;
  Sample* inputs[2] = {};
  Sample* outputs[2] = {};
};
