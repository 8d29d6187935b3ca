// Host buffers of IFxBase: binding host channels to the channel records,
// running the effect over them, and slicing calls longer than one block.
// Everything here runs on the audio thread with the processing lock held and
// allocates nothing.
#include <algorithm>

#include "framework/plugbase/FlushDenormalsScope.h"
#include "framework/plugbase/IFxBase.h"

void IFxBase::BindInputBuffers(int startChannel, int hostCount, float** hostBuffers, int frames) {
  frames = ClampToBlock(frames);
  const int n = NumInputChannels();
  int host = 0;
  for (int i = std::max(startChannel, 0); i < n && i - startChannel < hostCount; ++i) {
    IInputChannel& channel = *inputs_[i];
    if (!channel.connected) continue;
    const float* src = hostBuffers[host++];
    double* dst = channel.scratch.data();
    for (int f = 0; f < frames; ++f) dst[f] = src[f];
    *channel.dataSlot = dst;
  }
}

void IFxBase::BindInputBuffers(int hostCount, double** hostBuffers) {
  int host = 0;
  for (auto& channel : inputs_) {
    if (host >= hostCount) break;
    if (channel->connected) *channel->dataSlot = hostBuffers[host++];
  }
}

void IFxBase::BindOutputBuffers(int hostCount, float** hostBuffers) {
  int host = 0;
  for (auto& channel : outputs_) {
    if (host >= hostCount) break;
    if (!channel->connected) continue;
    *channel->dataSlot = channel->scratch.data();
    channel->hostDestination = hostBuffers[host++];
  }
}

void IFxBase::BindOutputBuffers(int hostCount, double** hostBuffers) {
  int host = 0;
  for (auto& channel : outputs_) {
    if (host >= hostCount) break;
    if (channel->connected) *channel->dataSlot = hostBuffers[host++];
  }
}

void IFxBase::ProcessBoundBuffers(BoundForm form, int frames) {
  RunBound(form, frames, BlockWork::RunEffect);
}

void IFxBase::RunBound(BoundForm form, int frames, BlockWork work) {
  frames = ClampToBlock(frames);
  if (work == BlockWork::PassThrough) {
    PassThroughBlock(frames);
  } else {
    ProcessBlock(inputData_.data(), outputData_.data(), frames);
  }
  if (form == BoundForm::Double) return;
  for (auto& channel : outputs_) {
    if (!channel->connected || !channel->hostDestination) continue;
    const double* src = channel->scratch.data();
    float* dst = channel->hostDestination;
    if (form == BoundForm::SingleAccumulating) {
      for (int f = 0; f < frames; ++f) dst[f] += static_cast<float>(src[f]);
    } else {
      for (int f = 0; f < frames; ++f) dst[f] = static_cast<float>(src[f]);
    }
  }
}

bool IFxBase::ProcessHostBuffers(float** inputs, int numInputs, float** outputs, int numOutputs,
                                 int frames, HostOutput output, BlockWork work) {
  return ProcessSliced(inputs, numInputs, outputs, numOutputs, frames, SingleForm(output), work);
}

bool IFxBase::ProcessHostBuffers(double** inputs, int numInputs, double** outputs, int numOutputs,
                                 int frames, BlockWork work) {
  return ProcessSliced(inputs, numInputs, outputs, numOutputs, frames, BoundForm::Double, work);
}

// The flush mode covers the conversions as well as the effect: a double
// output too small for a float would otherwise reach the host as a
// subnormal float, and a subnormal float input would be carried in.
template <class Sample>
bool IFxBase::ProcessSliced(Sample** inputs, int numInputs, Sample** outputs, int numOutputs,
                            int frames, BoundForm form, BlockWork work) {
  if (frames <= 0) return true;
  if (blockSize_ <= 0) return false;
  numInputs = std::clamp(numInputs, 0, NumInputChannels());
  numOutputs = std::clamp(numOutputs, 0, NumOutputChannels());
  if ((numInputs && !inputs) || (numOutputs && !outputs)) return false;
  FlushDenormalsScope flushDenormals;
  PointUncoveredAtScratch(numInputs, numOutputs);
  HostChannelPointers<Sample>& slice = slices_.For(static_cast<Sample*>(nullptr));
  Sample** in = slice.inputs.data();
  Sample** out = slice.outputs.data();
  for (int done = 0; done < frames;) {
    const int n = std::min(blockSize_, frames - done);
    for (int c = 0; c < numInputs; ++c) in[c] = inputs[c] + done;
    for (int c = 0; c < numOutputs; ++c) out[c] = outputs[c] + done;
    BindSliceInputs(in, numInputs, n);
    BindOutputBuffers(numOutputs, out);
    RunBound(form, n, work);
    done += n;
  }
  return true;
}

// The single-precision bind converts into the scratch buffers; the
// double-precision one only points the channels at the host's memory.
void IFxBase::BindSliceInputs(float** inputs, int numInputs, int frames) {
  BindInputBuffers(0, InputRecordsCovering(numInputs), inputs, frames);
}

void IFxBase::BindSliceInputs(double** inputs, int numInputs, int) {
  BindInputBuffers(numInputs, inputs);
}

// The single-precision input bind walks channel records, not host buffers:
// this many records hold the first `hostBuffers` connected channels, so an
// unconnected record in front never cuts a later channel off its buffer.
int IFxBase::InputRecordsCovering(int hostBuffers) const {
  int records = 0;
  for (int given = 0; records < NumInputChannels() && given < hostBuffers; ++records) {
    if (inputs_[records]->connected) ++given;
  }
  return records;
}

// A connected channel beyond the host's buffer count would otherwise keep a
// pointer into a buffer of an earlier call; an input one reads silence, not
// the last block converted into its scratch buffer.
void IFxBase::PointUncoveredAtScratch(int numInputs, int numOutputs) {
  int covered = 0;
  for (auto& channel : inputs_) {
    if (!channel->connected) continue;
    if (covered++ >= numInputs) {
      std::fill(channel->scratch.begin(), channel->scratch.end(), 0.0);
      *channel->dataSlot = channel->scratch.data();
    }
  }
  covered = 0;
  for (auto& channel : outputs_) {
    if (!channel->connected) continue;
    if (covered++ >= numOutputs) {
      *channel->dataSlot = channel->scratch.data();
      channel->hostDestination = nullptr;
    }
  }
}

void IFxBase::PassThroughBlock(int frames) {
  frames = ClampToBlock(frames);
  IFxBase::ProcessBlock(inputData_.data(), outputData_.data(), frames);
}

void IFxBase::ClearScratchBuffers() {
  for (auto& channel : inputs_) std::fill(channel->scratch.begin(), channel->scratch.end(), 0.0);
  for (auto& channel : outputs_) std::fill(channel->scratch.begin(), channel->scratch.end(), 0.0);
}
