// IFxVST: the processing callbacks and the plain parameter callbacks of the
// record. Each takes the instance's processing lock for the whole call.
#include "framework/vst2/IFxVST.h"

void IFxVST::VSTProcess(AEffect* effect, float** inputs, float** outputs, VstInt32 frames) {
  Enter(effect, [&](IFxVST& plugin) {
    plugin.ProcessSingle(inputs, outputs, frames, HostOutput::Accumulating);
  });
}

void IFxVST::VSTProcessReplacing(AEffect* effect, float** inputs, float** outputs,
                                 VstInt32 frames) {
  Enter(effect, [&](IFxVST& plugin) {
    plugin.ProcessSingle(inputs, outputs, frames, HostOutput::Replacing);
  });
}

void IFxVST::VSTProcessDoubleReplacing(AEffect* effect, double** inputs, double** outputs,
                                       VstInt32 frames) {
  Enter(effect, [&](IFxVST& plugin) { plugin.ProcessDouble(inputs, outputs, frames); });
}

void IFxVST::VSTSetParameter(AEffect* effect, VstInt32 index, float value) {
  // Hosts speak normalized values; the core clamps them and refuses NaN.
  Enter(effect, [&](IFxVST& plugin) {
    plugin.SetParameterFromHost(index, value, ParamValueForm::Normalized);
  });
}

float IFxVST::VSTGetParameter(AEffect* effect, VstInt32 index) {
  return Enter(effect, 0.0f, [&](IFxVST& plugin) {
    const IParamRecord* param = plugin.GetParam(index);
    return param ? static_cast<float>(param->NormalizedValue()) : 0.0f;
  });
}

int IFxVST::ConnectedInputs() {
  int n = 0;
  for (int i = 0; i < NumInputChannels(); ++i) n += InputChannel(i)->connected ? 1 : 0;
  return n;
}

int IFxVST::ConnectedOutputs() {
  int n = 0;
  for (int i = 0; i < NumOutputChannels(); ++i) n += OutputChannel(i)->connected ? 1 : 0;
  return n;
}

// The host hands one buffer per connected channel. A call longer than the
// block size is processed in block-size slices (the scratch buffers hold one
// block); a call of 0 frames still runs the effect over 0 frames.
void IFxVST::ProcessSingle(float** inputs, float** outputs, VstInt32 frames, HostOutput output) {
  TORVA_ASSERT_LOCK_HELD(Lock());
  if (DoesMidi()) CallHost(audioMasterWantMidi, 0, 0, nullptr, 0.0f);
  if (frames == 0) {
    ProcessBoundBuffers(SingleForm(output), 0);
    return;
  }
  ProcessHostBuffers(inputs, ConnectedInputs(), outputs, ConnectedOutputs(), frames, output);
}

void IFxVST::ProcessDouble(double** inputs, double** outputs, VstInt32 frames) {
  TORVA_ASSERT_LOCK_HELD(Lock());
  if (DoesMidi()) CallHost(audioMasterWantMidi, 0, 0, nullptr, 0.0f);
  if (frames == 0) {
    ProcessBoundBuffers(BoundForm::Double, 0);
    return;
  }
  ProcessHostBuffers(inputs, ConnectedInputs(), outputs, ConnectedOutputs(), frames);
}
