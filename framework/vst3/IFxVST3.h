#pragma once
// The VST3 binding: one object that is the plug-in core, the audio processor
// and the edit controller at once. The effect class derives from it.
//
// Threads: the host's audio thread calls process; host threads outside
// processing call set-up, bus, state and controller methods. process,
// getEditorState and setEditorState hold the processing lock for their whole
// duration; every other method that touches live values takes it too.
#include <vector>

#include "framework/plugbase/IFxBase.h"
#include "framework/vst3/CombinedComponent.h"
#include "framework/vst3/ProgramList.h"

class IFxVST3View;

class IFxVST3 : public IFxBase, public vst3::CombinedComponent {
 public:
  // The VST3 module passes nothing into the effect's constructor.
  using HostArgument = void*;

  // Ids of the two parameters the binding adds to the core's ("prst", "bpas").
  static constexpr vst3::ParamID kProgramSelectParamId = 0x70727374;
  static constexpr vst3::ParamID kHostBypassParamId = 0x62706173;

  // Constructor thread, under the module's creation lock.
  IFxVST3(HostArgument host, const PluginIdentity& identity, const PluginShape& shape);

  // The arrangement announced for a channel count (0 for none known).
  static vst3::SpeakerArrangement ArrangementFor(int channels);

  // ---- IPluginBase (reached through the component and the controller) ----
  // Identifies the host, registers buses and parameters (first call only),
  // then restores preset 0.
  vst3::tresult TORVA_VST3_API initialize(vst3::FUnknown* context) override;

  // ---- IComponent ----
  vst3::tresult TORVA_VST3_API setActive(vst3::TBool state) override;
  // Host thread; the processing lock is taken inside. The same stream as the
  // controller's state: a host that saves or restores only the component
  // keeps every setting.
  vst3::tresult TORVA_VST3_API setState(vst3::IBStream* state) override {
    return setEditorState(state);
  }
  vst3::tresult TORVA_VST3_API getState(vst3::IBStream* state) override {
    return getEditorState(state);
  }

  // ---- IAudioProcessor ----
  vst3::tresult TORVA_VST3_API setBusArrangements(vst3::SpeakerArrangement* inputs,
                                                  vst3::int32 numIns,
                                                  vst3::SpeakerArrangement* outputs,
                                                  vst3::int32 numOuts) override;
  vst3::tresult TORVA_VST3_API canProcessSampleSize(vst3::int32 symbolicSampleSize) override;
  vst3::uint32 TORVA_VST3_API getLatencySamples() override;
  // Host thread outside processing. Refuses (kInvalidArgument) a set-up
  // without frames or at a rate outside IsUsableSampleRate, keeping the last.
  vst3::tresult TORVA_VST3_API setupProcessing(vst3::ProcessSetup& setup) override;
  // Audio thread. Applies the last point of every parameter queue, then
  // processes numSamples frames in slices of at most the block size. Null
  // bus arrays or channel pointers read and write scratch buffers instead;
  // a block whose sample size differs from the set-up's gets no audio work
  // and answers kResultFalse.
  vst3::tresult TORVA_VST3_API process(vst3::ProcessData& data) override;
  vst3::uint32 TORVA_VST3_API getTailSamples() override;

  // ---- IEditController ----
  // The core's state followed by the bypass flag as a 32-bit integer.
  vst3::tresult TORVA_VST3_API setEditorState(vst3::IBStream* state) override;
  vst3::tresult TORVA_VST3_API getEditorState(vst3::IBStream* state) override;
  vst3::tresult TORVA_VST3_API getParamStringByValue(vst3::ParamID id,
                                                     vst3::ParamValue valueNormalized,
                                                     vst3::String128 string) override;
  vst3::tresult TORVA_VST3_API getParamValueByString(vst3::ParamID id, vst3::TChar* string,
                                                     vst3::ParamValue& valueNormalized) override;
  vst3::ParamValue TORVA_VST3_API normalizedParamToPlain(vst3::ParamID id,
                                                         vst3::ParamValue valueNormalized) override;
  vst3::ParamValue TORVA_VST3_API plainParamToNormalized(vst3::ParamID id,
                                                         vst3::ParamValue plainValue) override;
  vst3::ParamValue TORVA_VST3_API getParamNormalized(vst3::ParamID id) override;
  // Host UI thread; takes the processing lock. A parameter's value goes
  // through IFxBase::SetParameterFromHost (editor and ParamChanged follow);
  // a value that is not finite answers kResultFalse.
  vst3::tresult TORVA_VST3_API setParamNormalized(vst3::ParamID id,
                                                  vst3::ParamValue value) override;
  // Host UI thread. For "editor", when the plug-in's editor can open a
  // window: a new view (one reference for the caller), kept in the resize
  // slot when that is empty. Otherwise null.
  vst3::IPlugView* TORVA_VST3_API createView(vst3::FIDString name) override;

  // ---- IUnitInfo ----
  vst3::int32 TORVA_VST3_API getUnitCount() override;
  vst3::tresult TORVA_VST3_API getUnitInfo(vst3::int32 unitIndex, vst3::UnitInfo& info) override;
  vst3::int32 TORVA_VST3_API getProgramListCount() override { return 0; }
  vst3::tresult TORVA_VST3_API getProgramListInfo(vst3::int32 listIndex,
                                                  vst3::ProgramListInfo& info) override;
  vst3::tresult TORVA_VST3_API getProgramName(vst3::ProgramListID listId, vst3::int32 programIndex,
                                              vst3::String128 name) override;
  vst3::tresult TORVA_VST3_API getProgramInfo(vst3::ProgramListID, vst3::int32, vst3::CString,
                                              vst3::String128) override {
    return vst3::kNotImplemented;
  }
  vst3::tresult TORVA_VST3_API hasProgramPitchNames(vst3::ProgramListID, vst3::int32) override {
    return vst3::kNotImplemented;
  }
  vst3::tresult TORVA_VST3_API getProgramPitchName(vst3::ProgramListID, vst3::int32, vst3::int16,
                                                   vst3::String128) override {
    return vst3::kNotImplemented;
  }
  vst3::UnitID TORVA_VST3_API getSelectedUnit() override { return vst3::kRootUnitId; }
  vst3::tresult TORVA_VST3_API selectUnit(vst3::UnitID) override { return vst3::kNotImplemented; }
  vst3::tresult TORVA_VST3_API getUnitByBus(vst3::MediaType, vst3::BusDirection, vst3::int32,
                                            vst3::int32, vst3::UnitID&) override {
    return vst3::kNotImplemented;
  }
  vst3::tresult TORVA_VST3_API setUnitProgramData(vst3::int32, vst3::int32,
                                                  vst3::IBStream*) override {
    return vst3::kNotImplemented;
  }

  // ---- Hooks of the core ----
  // Editor thread; forwarded to the component handler (nothing without one).
  void BeginParameterEdit(int index) override;
  void InformHostOfParameterChange(int index, double normalized) override;
  void EndParameterEdit(int index) override;
  // No view exists yet, so there is nothing to anchor a host menu to.
  void ShowHostContextMenu(int, int, int) override {}
  void NotifyHostOfProgramChange() override {}
  // Audio thread, from inside process: read the last set-up and context.
  bool IsOfflineRendering() override;
  int32_t GetSamplePosition() override;
  double GetTempo() override;
  void GetTimeSignature(int* numerator, int* denominator) override;
  void GetTransportInfo(ITransportInfo* info) override;
  // Editor thread, after the editor changed its own size: the first view
  // asks its frame for the new size (nothing without a view or a frame).
  void UpdateEditorSize(int width, int height) override;
  bool SendMidiMessage(const IMidiMessage&) override { return false; }

  // The last processing set-up and host context (lock held by the caller).
  const vst3::ProcessSetup& Setup() const { return setup_; }
  const vst3::ProcessContext& Context() const { return context_; }

  // Host UI thread, from a view's final release: empties the slot when it
  // holds that view.
  void ForgetView(const IFxVST3View* view) {
    if (view_ == view) view_ = nullptr;
  }
  // The view the editor's resize requests go to, or null.
  IFxVST3View* ResizingView() const { return view_; }

 protected:
  ~IFxVST3() override = default;
  // IFxBase is the first base: its address starts the allocation.
  void DeleteSelf() override { delete static_cast<IFxBase*>(this); }

 private:
  bool IsParamRecordId(vst3::ParamID id) const {
    return id < static_cast<vst3::ParamID>(NumParams());
  }
  void IdentifyHostFrom(vst3::FUnknown* context);
  void RegisterBusesAndParameters();
  void ApplyParameterChanges(vst3::IParameterChanges* changes);
  // Lock held. The host bypass as both the processing and the controller
  // see it.
  void SetHostBypass(bool on);
  // False when the block's outputs could not be written.
  template <class Sample>
  bool ProcessAudio(vst3::ProcessData& data);

  vst3::ProcessSetup setup_;
  vst3::ProcessContext context_;
  vst3::ProgramList programList_;
  // The host bypass as the controller reports it: what the host last set
  // through setParamNormalized, or the processing's own flag when that last
  // changed.
  bool controllerBypass_ = false;
  // The first view createView handed out while the slot was empty, until
  // that view is released (it empties the slot itself). Not owned. Further
  // views open windows all the same; only this one carries resizes.
  IFxVST3View* view_ = nullptr;
};

// Defined by the effect: creates the one plug-in class of this module.
IFxVST3* CreatePluginInstance(IFxVST3::HostArgument host);
