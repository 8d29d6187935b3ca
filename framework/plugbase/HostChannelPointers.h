#pragma once
#include <vector>

// Host channel pointers of one call in connected-channel order, one slot per
// channel record. Sized outside processing, so that the audio path only
// stores pointers into them and never allocates.
template <class Sample>
struct HostChannelPointers {
  std::vector<Sample*> inputs;
  std::vector<Sample*> outputs;

  void Size(int numInputs, int numOutputs) {
    inputs.assign(static_cast<size_t>(numInputs > 0 ? numInputs : 0), nullptr);
    outputs.assign(static_cast<size_t>(numOutputs > 0 ? numOutputs : 0), nullptr);
  }
};

// One set per sample type a host may process in, picked by type.
struct HostChannelPointerSet {
  HostChannelPointers<float> single;
  HostChannelPointers<double> wide;

  void Size(int numInputs, int numOutputs) {
    single.Size(numInputs, numOutputs);
    wide.Size(numInputs, numOutputs);
  }
  HostChannelPointers<float>& For(float*) { return single; }
  HostChannelPointers<double>& For(double*) { return wide; }
};
