/*
 * Runs the offline binding's three entries on top of IFxBase. Prepare checks its arguments,
 * connects the channels and begins processing. Process hands a whole call to ProcessHostBuffers.
 * Finish ends processing. Each entry holds the processing lock for its whole body.
 */
#include "framework/offline/IFxOffline.h"

IFxOffline::IFxOffline(HostArgument, const PluginIdentity& identity, const PluginShape& shape)
    : IFxBase(identity, shape, PluginFormat::Offline) {}

// A second Prepare ends the processing the first one began and begins anew,
// as a host that changes its set-up does.
bool IFxOffline::Prepare(double sampleRate, int blockSize, int channels) {
  // Checked before the lock and before any change, so a refused Prepare leaves earlier processing
  // running. The same count must be legal for inputs and outputs.
  if (sampleRate <= 0.0 || blockSize <= 0 || !LegalIO(channels, channels)) return false;
  ProcessLockGuard guard(Lock());
  const bool wasProcessing = IsProcessing();
  if (wasProcessing) EndProcessing();
  // Records from `channels` on are left unconnected: one channel on a two-record effect connects
  // record 0 only.
  for (int i = 0; i < NumInputChannels(); ++i) SetInputConnected(i, i < channels);
  for (int i = 0; i < NumOutputChannels(); ++i) SetOutputConnected(i, i < channels);
  channels_ = channels;
  return BeginProcessing(sampleRate, blockSize);
}

bool IFxOffline::Finish() {
  ProcessLockGuard guard(Lock());
  return EndProcessing();
}

bool IFxOffline::Process(double** inputs, double** outputs, int frames) {
  ProcessLockGuard guard(Lock());
  // Before Prepare or after Finish this returns false without reaching ProcessHostBuffers.
  return IsProcessing() && ProcessHostBuffers(inputs, channels_, outputs, channels_, frames);
}

bool IFxOffline::Process(float** inputs, float** outputs, int frames) {
  ProcessLockGuard guard(Lock());
  return IsProcessing() &&
         ProcessHostBuffers(inputs, channels_, outputs, channels_, frames, HostOutput::Replacing);
}
