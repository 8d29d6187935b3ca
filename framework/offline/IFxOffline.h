#pragma once
#include "framework/plugbase/IFxBase.h"

// The binding for running an effect without a host: tests, benchmarks and the
// command-line renderer. Host-facing hooks do nothing; the caller plays the
// host (sample rate, block size, channel counts, parameter values).
//
// Threads: whoever owns the instance; every entry takes the processing lock.
class IFxOffline : public IFxBase {
 public:
  // Offline instances have no host behind them.
  using HostArgument = void*;

  IFxOffline(HostArgument host, const PluginIdentity& identity, const PluginShape& shape);

  // Sets the sample rate and block size, connects `channels` inputs and
  // outputs (false when no channel configuration allows that count, or the
  // rate is one no audio interface runs at) and begins processing in the
  // core's order, ParamChanged for every parameter before the first block.
  bool Prepare(double sampleRate, int blockSize, int channels);

  // Ends the processing Prepare began (the core's shutdown order); false
  // when nothing was prepared.
  bool Finish();

  // Processes one host call of any length (split into block-size slices).
  // Buffers may be the same memory for input and output of a channel. False
  // (nothing written) before Prepare or after Finish.
  bool Process(double** inputs, double** outputs, int frames);
  bool Process(float** inputs, float** outputs, int frames);

  // A host's parameter change, through IFxBase::SetParameterFromHost (the
  // editor follows): from a plain value, as a host's text entry, or from a
  // normalized one, as host automation. False for a bad index or a value
  // that is not finite.
  bool SetPlainValue(int index, double plain) {
    return SetParameterFromHost(index, plain, ParamValueForm::Plain);
  }
  bool SetNormalizedValue(int index, double normalized) {
    return SetParameterFromHost(index, normalized, ParamValueForm::Normalized);
  }

  void BeginParameterEdit(int) override {}
  void InformHostOfParameterChange(int, double) override {}
  void EndParameterEdit(int) override {}
  void UpdateEditorSize(int, int) override {}
  bool IsOfflineRendering() override { return true; }

 private:
  int channels_ = 0;
};

// Defined by the effect: creates the one plug-in class of this build.
IFxOffline* CreatePluginInstance(IFxOffline::HostArgument host);
