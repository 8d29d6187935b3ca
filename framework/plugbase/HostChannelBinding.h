#pragma once
#include <type_traits>

#include "framework/plugbase/IFxBase.h"

// The channel array of the sample size in use, out of a host bus that
// carries one array per size (in a union, in some formats: only that member
// is read).
template <class Sample, class Bus>
Sample** ChannelArray(const Bus& bus, float** Bus::*single, double** Bus::*wide) {
  if constexpr (std::is_same_v<Sample, float>) {
    return bus.*single;
  } else {
    return bus.*wide;
  }
}

// One host call's audio channels bound to the effect's channel records, the
// one way every binding whose host hands channels by bus or port (VST3,
// CLAP, LV2) reaches ProcessHostBuffers. The binding offers each run of the
// host's channels in record order (a bus, a port list), `offset` frames into
// them; each offered channel with memory connects its record, and a null
// pointer, a missing array, or a record no offer reaches leaves the record
// unconnected, reading and writing its scratch buffer.
//
// Audio thread, processing lock held, for the life of one call. Lives on the
// stack and stores only into pointer arrays the effect sized at
// construction: it allocates nothing.
template <class Sample>
class HostChannelBinding {
  static_assert(std::is_same_v<Sample, float> || std::is_same_v<Sample, double>);

 public:
  explicit HostChannelBinding(IFxBase& effect)
      : effect_(effect), pointers_(effect.hostChannels_.For(static_cast<Sample*>(nullptr))) {}
  HostChannelBinding(const HostChannelBinding&) = delete;
  HostChannelBinding& operator=(const HostChannelBinding&) = delete;

  // The next `count` input records take these channels (fewer when the
  // records run out); `channels` may be null, leaving them all unconnected.
  void OfferInputs(Sample* const* channels, int count, int offset = 0) {
    Offer(channels, count, offset, Side::Input);
  }
  void OfferOutputs(Sample* const* channels, int count, int offset = 0) {
    Offer(channels, count, offset, Side::Output);
  }

  // Records no offer reached are unconnected; then the call's `frames`
  // frames run over the bound channels (single precision written over the
  // host's outputs). False when the core refused the call.
  bool Process(int frames, IFxBase::BlockWork work = IFxBase::BlockWork::RunEffect) {
    for (; nextInput_ < effect_.NumInputChannels(); ++nextInput_) {
      effect_.SetInputConnected(nextInput_, false);
    }
    for (; nextOutput_ < effect_.NumOutputChannels(); ++nextOutput_) {
      effect_.SetOutputConnected(nextOutput_, false);
    }
    if constexpr (std::is_same_v<Sample, float>) {
      return effect_.ProcessHostBuffers(pointers_.inputs.data(), numInputs_,
                                        pointers_.outputs.data(), numOutputs_, frames,
                                        IFxBase::HostOutput::Replacing, work);
    } else {
      return effect_.ProcessHostBuffers(pointers_.inputs.data(), numInputs_,
                                        pointers_.outputs.data(), numOutputs_, frames, work);
    }
  }

 private:
  enum class Side { Input, Output };

  void Offer(Sample* const* channels, int count, int offset, Side side) {
    const bool input = side == Side::Input;
    int& record = input ? nextInput_ : nextOutput_;
    int& bound = input ? numInputs_ : numOutputs_;
    Sample** slots = input ? pointers_.inputs.data() : pointers_.outputs.data();
    const int records = input ? effect_.NumInputChannels() : effect_.NumOutputChannels();
    for (int c = 0; c < count && record < records; ++c, ++record) {
      Sample* channel = channels ? channels[c] : nullptr;
      if (input) {
        effect_.SetInputConnected(record, channel != nullptr);
      } else {
        effect_.SetOutputConnected(record, channel != nullptr);
      }
      if (channel) slots[bound++] = channel + offset;
    }
  }

  IFxBase& effect_;
  HostChannelPointers<Sample>& pointers_;
  int nextInput_ = 0, nextOutput_ = 0;
  int numInputs_ = 0, numOutputs_ = 0;
};
