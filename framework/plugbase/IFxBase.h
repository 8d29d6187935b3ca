#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/plugbase/ChannelRecords.h"
#include "framework/plugbase/HostChannelPointers.h"
#include "framework/plugbase/HostEvents.h"
#include "framework/plugbase/IParamRecord.h"
#include "framework/plugbase/IPresetSlot.h"
#include "framework/plugbase/ParamValueForm.h"
#include "framework/plugbase/PluginFormat.h"
#include "framework/plugbase/PluginIdentity.h"
#include "framework/plugbase/PluginShape.h"
#include "framework/plugbase/ProcessLock.h"
#include "framework/plugbase/StateChunk.h"

class IEditorLink;
class IHostDrivenEditor;

// Whether a format's stored state carries the host-bypass flag after the
// parameter state (VST3, CLAP) or not (VST2 programs and banks).
enum class BypassField { Absent, Int32 };

// The format-independent plug-in base: identity, parameters, presets, channel
// configurations and records, the processing lock and the editor. A binding
// class per host format derives from it and the effect derives from the
// binding.
//
// Threads: the host's audio thread (processing), host threads (parameters,
// state, set-up) and the editor's window thread. Everything that touches the
// parameters, the channel records or the effect state holds the processing
// lock, which is recursive.
class IFxBase {
 public:
  // Constructor thread, before any host can reach the instance. The effect
  // hands its identity and shape through its binding, which adds its own
  // PluginFormat. Names longer than 127 characters are cut; nothing is kept
  // that points into either record.
  IFxBase(const PluginIdentity& identity, const PluginShape& shape, PluginFormat pluginFormat);
  // The binding on close; no other thread may be inside the instance.
  virtual ~IFxBase();

  IFxBase(const IFxBase&) = delete;
  IFxBase& operator=(const IFxBase&) = delete;

  // ---- Hooks, in table order. Unless said otherwise: any host thread. ----

  // After a sample-rate or block-size change and on deactivation.
  virtual void ResetProcessing();
  // After every change of parameter `index`'s value; any thread, lock taken.
  virtual void ParamChanged(int index);
  // Audio thread, lock held. inputs/outputs have one pointer per channel
  // record; frames never exceeds the block size.
  virtual void ProcessBlock(double** inputs, double** outputs, int frames);
  // Editor thread, after the window opened / before it closes.
  virtual void EditorOpened() {}
  virtual void EditorClosed() {}
  virtual void ActivationChanged(bool active);
  virtual void ProcessMidiMessage(const IMidiMessage& message);
  virtual void ProcessSysExMessage(const ISysExMessage&) {}
  // Writes an empty name into `name` (at least one byte) and returns false.
  virtual bool GetMidiNoteName(int note, char* name);
  // Lock taken inside. Default: the parameter values.
  virtual bool SerializeState(StateChunk& chunk);
  // Checks the state at `pos` whole and changes nothing: the position after
  // it, or -1 when any of it is missing or damaged. Default: CheckParams.
  virtual int CheckState(const StateChunk& chunk, int pos) const;
  // Lock taken inside. Whole or not at all: a state CheckState refuses
  // changes nothing and answers -1; otherwise the position after it.
  virtual int UnserializeState(const StateChunk& chunk, int pos);
  // True when every stored double, narrowed to float, is within 1e-5 of the
  // current value narrowed to float.
  virtual bool StateMatchesStored(const StateChunk& chunk, int startValue);
  // Editor or host UI thread, after the editor's size changed: the new size
  // in pixels.
  virtual void EditorResized(int /*width*/, int /*height*/) {}
  // After the binding identified the host.
  virtual void HostIdentified() {}
  virtual void ShowHostContextMenu(int, int, int) {}
  // Editor thread: set from a control's normalized value, tell the host,
  // then ParamChanged. Lock taken inside.
  virtual void SetParameterFromEditor(int index, double normalized);
  // The one way in for a host's parameter change, whatever the format: any
  // host thread, the audio thread included; takes the (recursive) processing
  // lock. A value that is not finite, or an index outside the list, changes
  // nothing and answers false. Otherwise the value is clamped into the
  // parameter's range (0..1 for the normalized form), applied, handed to the
  // editor's controls, and ParamChanged runs, in that order.
  bool SetParameterFromHost(int index, double value, ParamValueForm form);
  // Editor thread; no lock is taken.
  virtual void BeginParameterEdit(int index) = 0;
  virtual void InformHostOfParameterChange(int index, double normalized) = 0;
  virtual void EndParameterEdit(int index) = 0;
  // A binding whose host hands the plug-in no transport and takes no
  // program or MIDI notices keeps these answers: position 0, tempo 0, 4/4,
  // an untouched transport record, nothing sent. Any thread.
  virtual void NotifyHostOfProgramChange() {}
  virtual bool IsOfflineRendering() { return false; }
  virtual int32_t GetSamplePosition() { return 0; }
  virtual double GetTempo() { return 0.0; }
  virtual void GetTimeSignature(int* numerator, int* denominator);
  virtual void GetTransportInfo(ITransportInfo*) {}
  virtual int32_t GetHost() { return hostCode_; }
  virtual PluginFormat GetPluginFormat() { return pluginFormat_; }
  // The editor window's new size in screen pixels (its logical size times its
  // scale): the binding tells the host. Editor thread.
  virtual void UpdateEditorSize(int width, int height) = 0;
  virtual void PrepareForHost() {}
  // Constructor thread. Takes ownership of `editor` (null: nothing happens).
  virtual void AttachEditor(IEditorLink* editor);
  virtual void SetLatency(int samples) { latency_ = samples; }
  virtual bool SendMidiMessage(const IMidiMessage&) { return false; }
  virtual bool SendSysExMessage(const ISysExMessage&) { return false; }
  // Caller holds the lock. Pushes every plain value into the editor.
  virtual void RefreshEditorControls();
  virtual void OnPresetChanged() {}
  // Outside processing, lock held by the caller. Resizes and clears every
  // scratch buffer when the size changes.
  virtual void SetBlockSize(int frames);

  // ---- The one start-up and shutdown order every binding walks ----
  // Host set-up thread; takes the lock. Starts processing at `sampleRate`
  // with blocks of at most `blockSize` frames: sets both, ResetProcessing,
  // ParamChanged for every parameter in index order (so the effect's cached
  // values follow the parameters before the first block, whatever they
  // started at), then ActivationChanged(true). Out of order (already
  // processing) or with an unusable rate or size: false, nothing changed,
  // and the binding gives its format's failure answer.
  bool BeginProcessing(double sampleRate, int blockSize);
  // Host set-up thread; takes the lock. ActivationChanged(false), then
  // ResetProcessing. False, nothing changed, when not processing.
  bool EndProcessing();
  // Any thread; takes the lock. Whether blocks may run.
  bool IsProcessing();

  // ---- Channel configuration and buffers ----

  // True when some configuration matches; a negative count matches any.
  bool LegalIO(int inputs, int outputs) const;
  const std::vector<ChannelIOConfig>& ChannelConfigs() const { return configs_; }
  int NumInputChannels() const { return static_cast<int>(inputs_.size()); }
  int NumOutputChannels() const { return static_cast<int>(outputs_.size()); }
  IInputChannel* InputChannel(int i);
  IOutputChannel* OutputChannel(int i);
  // Marks a channel (un)connected; an unconnected one reads and writes its own
  // scratch buffer. Set-up thread, lock held.
  void SetInputConnected(int i, bool connected);
  void SetOutputConnected(int i, bool connected);

  // Audio thread, lock held. Host buffers go in order to the connected
  // channels only. A frame count above the block size is cut to the block
  // size here (the scratch buffers hold one block); ProcessHostBuffers splits
  // such calls instead. Defined in IFxBaseBuffers.cpp.
  void BindInputBuffers(int startChannel, int hostCount, float** hostBuffers, int frames);
  void BindInputBuffers(int hostCount, double** hostBuffers);
  void BindOutputBuffers(int hostCount, float** hostBuffers);
  void BindOutputBuffers(int hostCount, double** hostBuffers);
  // Runs ProcessBlock over the bound pointers. In the single-precision forms
  // the outputs' scratch values are then written to (or added to) the hosts'
  // destinations.
  enum class BoundForm { Double, SingleReplacing, SingleAccumulating };
  void ProcessBoundBuffers(BoundForm form, int frames);

  // How single-precision results reach the host's output buffers.
  enum class HostOutput { Replacing, Accumulating };
  // What each block of a host call runs: the effect, or the copy of inputs
  // to outputs a host's own bypass asks for.
  enum class BlockWork { RunEffect, PassThrough };
  static constexpr BoundForm SingleForm(HostOutput output) {
    return output == HostOutput::Accumulating ? BoundForm::SingleAccumulating
                                              : BoundForm::SingleReplacing;
  }

  // Audio thread, lock held by the caller. Binds and processes a whole host
  // call in slices of at most the block size, so that a host that sends more
  // frames than it announced never overruns a scratch buffer. Allocates
  // nothing. Connected channels the host gave no buffer for read and write
  // their scratch buffers. Subnormal numbers are flushed to zero for the
  // call, in the single-precision conversions as in the effect. Returns
  // false (and touches nothing) when no block size is set or a buffer array
  // is missing.
  bool ProcessHostBuffers(float** inputs, int numInputs, float** outputs, int numOutputs,
                          int frames, HostOutput output, BlockWork work = BlockWork::RunEffect);
  bool ProcessHostBuffers(double** inputs, int numInputs, double** outputs, int numOutputs,
                          int frames, BlockWork work = BlockWork::RunEffect);

  // Copy inputs to outputs over the bound data pointers, zero the rest
  // (used while a host bypasses the effect). Lock held.
  void PassThroughBlock(int frames);
  void ClearScratchBuffers();

  // ---- Parameters ----
  int NumParams() const { return static_cast<int>(params_.size()); }
  // Null outside the list.
  IParamRecord* GetParam(int index);
  const IParamRecord* GetParam(int index) const;

  // ---- State and presets (lock: see each) ----
  bool SerializeParams(StateChunk& chunk);  // takes the lock
  // One double per parameter, each finite: the position after them, or -1.
  // A finite value outside its parameter's range passes; it is clamped when
  // applied.
  int CheckParams(const StateChunk& chunk, int pos) const;
  // Takes the lock. Refuses (-1, nothing changed) what CheckParams refuses;
  // otherwise every value clamped into its range, then ParamChanged for
  // every parameter in index order.
  int UnserializeParams(const StateChunk& chunk, int pos);

  // The stored state every format keeps for an instance: the state above,
  // followed where the format has one by the host-bypass flag as a 32-bit
  // integer (0 or 1). Any host thread; the lock is taken inside.
  bool WriteStoredState(StateChunk& chunk, BypassField field);
  // Reads and checks the whole stored state at `pos` before anything
  // changes, then applies it in one step under the lock: the state, the
  // editor's controls, and the flag into `bypass` for the binding to apply
  // (the binding holds the lock across both to keep it one step). A stored
  // state that is short or damaged changes nothing and answers -1, which the
  // binding turns into its format's failure answer. Otherwise the position
  // after it.
  int LoadStoredState(const StateChunk& chunk, int pos, BypassField field, bool* bypass);
  // Clears the chunk and writes the program and bank chunk header
  // (ChunkHeader).
  static void InitChunkWithVersion(StateChunk& chunk);
  // Caller holds the lock (or runs before the host can reach the instance).
  bool SerializePresets(StateChunk& chunk);
  int UnserializePresets(const StateChunk& chunk, int pos);
  void FillDefaultPresets(const char* name, int count);
  bool LoadPreset(int index);
  void ModifyCurrentPreset(const char* name);
  int NumPresets() const { return static_cast<int>(presets_.size()); }
  IPresetSlot* GetPreset(int index);
  int CurrentPresetIndex() const { return currentPreset_; }

  // ---- Identity and host ----
  const char* EffectName() const { return effectName_; }
  const char* ProductName() const { return productName_; }
  const char* MakerName() const { return makerName_; }
  uint32_t UniqueId() const { return uniqueId_; }
  uint32_t MakerCode() const { return makerCode_; }
  uint32_t Version() const { return version_; }
  int32_t HostCode() const { return hostCode_; }
  uint32_t HostVersion() const { return hostVersion_; }
  void SetHost(int32_t code, uint32_t version) {
    hostCode_ = code;
    hostVersion_ = version;
  }
  bool DoesStateChunks() const { return doesStateChunks_ == StateStorage::Chunk; }
  bool IsInstrument() const { return isInstrument_ == PluginRole::Instrument; }
  bool DoesMidi() const { return doesMidi_ == MidiUse::InAndOut; }
  bool IsBypassed() const { return bypassed_; }
  void SetBypassed(bool b) { bypassed_ = b; }
  double GetSampleRate() const { return sampleRate_; }
  void SetSampleRate(double rate) { sampleRate_ = rate; }
  int GetBlockSize() const { return blockSize_; }
  int GetLatency() const { return latency_; }
  int GetTailSize() const { return tailSize_; }
  IEditorLink* GetEditor() const { return editor_.get(); }
  // Any thread. The editor when it can open a window in the host's, the
  // only kind a binding announces to its host; else null.
  IEditorLink* WindowEditor() const;
  // Any thread. That editor when the host must drive its window (X11; see
  // IHostDrivenEditor.h), else null: a Windows window drives itself.
  IHostDrivenEditor* DrivenEditor() const;
  std::vector<std::string>& GroupNames() { return groupNames_; }
  std::vector<std::string>& InputBusNames() { return inputBusNames_; }
  std::vector<std::string>& OutputBusNames() { return outputBusNames_; }

  ProcessLock& Lock() { return lock_; }

 protected:
  double** InputDataPointers() { return inputData_.data(); }
  double** OutputDataPointers() { return outputData_.data(); }

 private:
  void ParseChannelConfigs(const char* text);
  int ClampToBlock(int frames) const { return frames < blockSize_ ? frames : blockSize_; }
  void PointUncoveredAtScratch(int numInputs, int numOutputs);
  int InputRecordsCovering(int hostBuffers) const;
  void BindSliceInputs(float** inputs, int numInputs, int frames);
  void BindSliceInputs(double** inputs, int numInputs, int frames);
  void RunBound(BoundForm form, int frames, BlockWork work);
  // The one slicing loop behind both ProcessHostBuffers forms.
  template <class Sample>
  bool ProcessSliced(Sample** inputs, int numInputs, Sample** outputs, int numOutputs, int frames,
                     BoundForm form, BlockWork work);

  // Destroyed in reverse order of declaration: editor first, lock last.
  std::vector<ChannelIOConfig> configs_;
  ProcessLock lock_;
  char effectName_[128] = {};
  char productName_[128] = {};
  char makerName_[128] = {};
  uint32_t uniqueId_;
  uint32_t makerCode_;
  uint32_t version_;
  PluginFormat pluginFormat_;
  int32_t hostCode_ = -1;
  uint32_t hostVersion_ = 0;
  StateStorage doesStateChunks_;
  PluginRole isInstrument_;
  MidiUse doesMidi_;
  bool bypassed_ = false;
  enum class RunStage { Stopped, Processing };
  RunStage runStage_ = RunStage::Stopped;
  int currentPreset_ = 0;
  double sampleRate_ = 44100.0;
  int blockSize_ = 0;
  int latency_ = 0;
  int tailSize_ = 0;
  std::vector<std::string> groupNames_;
  std::vector<std::unique_ptr<IOutputChannel>> outputs_;
  std::vector<std::unique_ptr<IInputChannel>> inputs_;
  std::vector<std::unique_ptr<IPresetSlot>> presets_;
  std::vector<std::unique_ptr<IParamRecord>> params_;
  std::vector<double*> inputData_;
  std::vector<double*> outputData_;
  // Offset host pointers for sliced processing, sized at construction.
  HostChannelPointerSet slices_;
  // The pointers a HostChannelBinding collects for one host call, sized at
  // construction.
  HostChannelPointerSet hostChannels_;
  template <class Sample>
  friend class HostChannelBinding;
  std::vector<std::string> inputBusNames_;
  std::vector<std::string> outputBusNames_;
  std::unique_ptr<IEditorLink> editor_;
};
