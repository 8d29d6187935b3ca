/*
 * Implements the format-independent plug-in base: the constructor sizes the parameter, preset and
 * channel records from the shape and the parsed channel configurations, and points each channel
 * record's dataSlot at its entry in inputData_ or outputData_, the arrays ProcessBlock receives.
 * Parameter changes, editor attachment and the start and stop of processing take the recursive
 * processing lock before touching parameters, the editor or the run stage. SetBlockSize sizes
 * every scratch buffer, which an unconnected channel reads and writes. The default hooks pass
 * audio through, forward MIDI and store the parameter values.
 */
#include "framework/plugbase/IFxBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/plugbase/IEditorLink.h"
#include "framework/plugbase/IHostDrivenEditor.h"
#include "framework/plugbase/FixedText.h"
#include "framework/plugbase/HostLimits.h"
#include "framework/plugbase/Trace.h"

IFxBase::IFxBase(const PluginIdentity& identity, const PluginShape& shape,
                 PluginFormat pluginFormat)
    : uniqueId_(identity.uniqueId),
      makerCode_(identity.makerCode),
      version_(identity.version),
      pluginFormat_(pluginFormat),
      doesStateChunks_(shape.doesStateChunks),
      isInstrument_(shape.isInstrument),
      doesMidi_(shape.doesMidi) {
  for (int i = 0; i < shape.numParams; ++i) params_.push_back(std::make_unique<IParamRecord>());
  for (int i = 0; i < shape.numPresets; ++i) presets_.push_back(std::make_unique<IPresetSlot>());
  CopyFixedText(effectName_, identity.effectName);
  CopyFixedText(productName_, identity.productName);
  CopyFixedText(makerName_, identity.makerName);
  ParseChannelConfigs(shape.channelConfig);

  // The widest configuration sets how many channel records exist: "1-1 2-2" gives two input and
  // two output records.
  int maxIn = 0;
  int maxOut = 0;
  for (const ChannelIOConfig& c : configs_) {
    maxIn = std::max(maxIn, c.inputs);
    maxOut = std::max(maxOut, c.outputs);
  }
  // These arrays must keep their size from here on, since each channel's dataSlot below points at
  // one of their elements.
  inputData_.assign(maxIn, nullptr);
  outputData_.assign(maxOut, nullptr);
  slices_.Size(maxIn, maxOut);
  hostChannels_.Size(maxIn, maxOut);
  for (int i = 0; i < maxIn; ++i) {
    auto channel = std::make_unique<IInputChannel>();
    channel->dataSlot = &inputData_[i];
    inputs_.push_back(std::move(channel));
  }
  for (int i = 0; i < maxOut; ++i) {
    auto channel = std::make_unique<IOutputChannel>();
    channel->dataSlot = &outputData_[i];
    outputs_.push_back(std::move(channel));
  }
}

IFxBase::~IFxBase() {
  // The editor may still refer to the parameters: it goes first.
  editor_.reset();
  params_.clear();
  presets_.clear();
  inputs_.clear();
  outputs_.clear();
  configs_.clear();
}

// Tokens are "%d-%d" separated by spaces; every token yields one
// configuration, an unreadable count reading as 0.
void IFxBase::ParseChannelConfigs(const char* text) {
  const char* at = text ? text : "";
  for (;;) {
    int in = 0;
    int out = 0;
    // A failed read leaves the counts at 0, so "2-" yields {2, 0}, null or empty text yields one
    // {0, 0}, and a trailing space adds an extra {0, 0}.
    std::sscanf(at, "%d-%d", &in, &out);
    configs_.push_back(ChannelIOConfig{in, out});
    const char* space = std::strchr(at, ' ');
    if (!space) break;
    at = space + 1;
  }
}

bool IFxBase::LegalIO(int inputs, int outputs) const {
  for (const ChannelIOConfig& c : configs_) {
    // A negative count is a wildcard: with "1-2 2-2", LegalIO(-1, 2) is true and LegalIO(3, -1)
    // false.
    if ((inputs < 0 || inputs == c.inputs) && (outputs < 0 || outputs == c.outputs)) return true;
  }
  return false;
}

IInputChannel* IFxBase::InputChannel(int i) {
  return (i >= 0 && i < NumInputChannels()) ? inputs_[i].get() : nullptr;
}

IOutputChannel* IFxBase::OutputChannel(int i) {
  return (i >= 0 && i < NumOutputChannels()) ? outputs_[i].get() : nullptr;
}

// An input that stops being connected is silent from then on: its scratch
// buffer still holds the last block converted into it, which the effect
// would otherwise hear again and again.
void IFxBase::SetInputConnected(int i, bool connected) {
  IInputChannel* channel = InputChannel(i);
  if (!channel) return;
  if (channel->connected && !connected)
    std::fill(channel->scratch.begin(), channel->scratch.end(), 0.0);
  channel->connected = connected;
  // Before any block size is set the scratch buffer is empty, so the slot stays null until
  // SetBlockSize points it.
  if (!connected) *channel->dataSlot = channel->scratch.empty() ? nullptr : channel->scratch.data();
}

void IFxBase::SetOutputConnected(int i, bool connected) {
  IOutputChannel* channel = OutputChannel(i);
  if (!channel) return;
  channel->connected = connected;
  if (!connected) *channel->dataSlot = channel->scratch.empty() ? nullptr : channel->scratch.data();
}

IParamRecord* IFxBase::GetParam(int index) {
  return (index >= 0 && index < NumParams()) ? params_[index].get() : nullptr;
}

const IParamRecord* IFxBase::GetParam(int index) const {
  return (index >= 0 && index < NumParams()) ? params_[index].get() : nullptr;
}

IPresetSlot* IFxBase::GetPreset(int index) {
  return (index >= 0 && index < NumPresets()) ? presets_[index].get() : nullptr;
}

// The default hooks only take and release the lock, so a call waits for any thread holding it.
void IFxBase::ResetProcessing() { ProcessLockGuard guard(lock_); }

void IFxBase::ParamChanged(int) { ProcessLockGuard guard(lock_); }

void IFxBase::ActivationChanged(bool) { ProcessLockGuard guard(lock_); }

void IFxBase::ProcessBlock(double** inputs, double** outputs, int frames) {
  const int nIn = NumInputChannels();
  const int nOut = NumOutputChannels();
  for (int i = 0; i < nOut; ++i) {
    double* out = outputs[i];
    if (i < nIn) {
      const double* in = inputs[i];
      // Equal pointers mean the host processes in place and nothing needs copying; memmove allows
      // overlap, and a negative frame count copies nothing.
      if (in != out) std::memmove(out, in, sizeof(double) * std::max(frames, 0));
    } else {
      std::fill(out, out + std::max(frames, 0), 0.0);
    }
  }
}

// Each incoming message is forwarded, but the base SendMidiMessage sends nothing and returns
// false.
void IFxBase::ProcessMidiMessage(const IMidiMessage& message) { SendMidiMessage(message); }

void IFxBase::GetTimeSignature(int* numerator, int* denominator) {
  if (numerator) *numerator = 4;
  if (denominator) *denominator = 4;
}

bool IFxBase::GetMidiNoteName(int, char* name) {
  if (name) name[0] = '\0';
  return false;
}

bool IFxBase::SerializeState(StateChunk& chunk) { return SerializeParams(chunk); }

int IFxBase::CheckState(const StateChunk& chunk, int pos) const { return CheckParams(chunk, pos); }

int IFxBase::UnserializeState(const StateChunk& chunk, int pos) {
  return UnserializeParams(chunk, pos);
}

bool IFxBase::StateMatchesStored(const StateChunk& chunk, int startValue) {
  // startValue counts doubles, so it is turned into a byte offset: startValue 2 starts reading at
  // byte 16.
  int pos = startValue * 8;
  for (int i = 0; i < NumParams(); ++i) {
    double stored = 0.0;
    pos = chunk.GetDouble(&stored, pos);
    // A chunk holding fewer doubles than there are parameters counts as not matching.
    if (pos < 0) return false;
    float difference = static_cast<float>(stored) - static_cast<float>(params_[i]->value);
    if (!(difference < 0.00001f && difference > -0.00001f)) return false;
  }
  return true;
}

void IFxBase::SetParameterFromEditor(int index, double normalized) {
  ProcessLockGuard guard(lock_);
  IParamRecord* param = GetParam(index);
  if (!param) return;
  TORVA_TRACE_OP("IFxBase::SetParameterFromEditor", "%d %f", index, normalized);
  param->ApplyNormalized(normalized);
  // The host is told the normalized value the control sent, not the value the record holds after
  // ApplyNormalized.
  InformHostOfParameterChange(index, normalized);
  ParamChanged(index);
}

bool IFxBase::SetParameterFromHost(int index, double value, ParamValueForm form) {
  ProcessLockGuard guard(lock_);
  IParamRecord* param = GetParam(index);
  if (!param || !std::isfinite(value)) return false;
  if (form == ParamValueForm::Normalized) {
    param->ApplyNormalized(std::clamp(value, 0.0, 1.0));
  } else {
    param->SetPlainClamped(value);
  }
  // The editor gets the plain value after clamping, so its controls show what was applied rather
  // than what the host sent.
  if (editor_) editor_->SetControlFromPlugin(index, param->value, ParamValueForm::Plain);
  ParamChanged(index);
  return true;
}

IEditorLink* IFxBase::WindowEditor() const {
  IEditorLink* editor = GetEditor();
  return editor && editor->HasWindowBackend() ? editor : nullptr;
}

IHostDrivenEditor* IFxBase::DrivenEditor() const {
  // Null both when there is no window editor and when the editor does not derive from
  // IHostDrivenEditor.
  return dynamic_cast<IHostDrivenEditor*>(WindowEditor());
}

void IFxBase::AttachEditor(IEditorLink* editor) {
  if (!editor) return;
  ProcessLockGuard guard(lock_);
  // Holding the lock until editor_ owns the editor means a host change arriving meanwhile waits
  // and is then pushed to it, rather than landing between this loop and the reset while editor_ is
  // still null.
  for (int i = 0; i < NumParams(); ++i) {
    editor->SetControlFromPlugin(i, params_[i]->NormalizedValue(), ParamValueForm::Normalized);
  }
  editor->PrepareDrawSurface();
  editor_.reset(editor);
}

void IFxBase::RefreshEditorControls() {
  if (!editor_) return;
  for (int i = 0; i < NumParams(); ++i) {
    editor_->SetControlFromPlugin(i, params_[i]->value, ParamValueForm::Plain);
  }
}

bool IFxBase::BeginProcessing(double sampleRate, int blockSize) {
  ProcessLockGuard guard(lock_);
  if (runStage_ != RunStage::Stopped || !IsUsableSampleRate(sampleRate) || blockSize < 1) {
    return false;
  }
  SetSampleRate(sampleRate);
  // Capped so scratch buffers never exceed kMaxScratchFrames; longer host calls are split into
  // slices by ProcessHostBuffers.
  SetBlockSize(std::min(blockSize, kMaxScratchFrames));
  ResetProcessing();
  for (int i = 0; i < NumParams(); ++i) ParamChanged(i);
  ActivationChanged(true);
  runStage_ = RunStage::Processing;
  return true;
}

bool IFxBase::EndProcessing() {
  ProcessLockGuard guard(lock_);
  if (runStage_ != RunStage::Processing) return false;
  // The reverse of BeginProcessing's order: the effect hears it is inactive before its state is
  // reset.
  ActivationChanged(false);
  ResetProcessing();
  runStage_ = RunStage::Stopped;
  return true;
}

bool IFxBase::IsProcessing() {
  ProcessLockGuard guard(lock_);
  return runStage_ == RunStage::Processing;
}

void IFxBase::SetBlockSize(int frames) {
  // An unchanged size keeps the scratch contents; any other size reallocates them and fills them
  // with zeros.
  if (frames == blockSize_) return;
  if (frames < 0) frames = 0;
  for (auto& channel : inputs_) {
    channel->scratch.assign(static_cast<size_t>(frames), 0.0);
    // assign may move the buffer, so an unconnected channel is repointed here, and a size of 0
    // leaves it null; connected channels get new pointers at each bind.
    if (!channel->connected) *channel->dataSlot = frames ? channel->scratch.data() : nullptr;
  }
  for (auto& channel : outputs_) {
    channel->scratch.assign(static_cast<size_t>(frames), 0.0);
    if (!channel->connected) *channel->dataSlot = frames ? channel->scratch.data() : nullptr;
  }
  blockSize_ = frames;
}
