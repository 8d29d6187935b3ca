#include "framework/vst3/IFxVST3.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "framework/plugbase/IEditorLink.h"
#include "framework/plugbase/HostChannelBinding.h"
#include "framework/plugbase/HostIdentity.h"
#include "framework/plugbase/HostLimits.h"
#include "framework/plugbase/Trace.h"
#include "framework/vst3/IFxParameter.h"
#include "framework/vst3/Vst3CallGuard.h"
#include "framework/vst3/IFxVST3View.h"
#include "framework/vst3/Vst3Text.h"

using namespace vst3;

namespace {
constexpr int kDefaultBlockSize = 1024;

template <class Sample>
Sample** ChannelBuffers(const AudioBusBuffers& bus) {
  return ChannelArray<Sample>(bus, &AudioBusBuffers::channelBuffers32,
                              &AudioBusBuffers::channelBuffers64);
}
}  // namespace

IFxVST3::IFxVST3(HostArgument, const PluginIdentity& identity, const PluginShape& shape)
    : IFxBase(identity, shape, PluginFormat::VST3),
      setup_{kRealtime, kSample32, kDefaultBlockSize, 44100.0},
      context_(),
      programList_(kProgramSelectParamId, "Factory Presets") {
  // The scratch buffers match the stored set-up from the start, so that a
  // host that processes before its first setupProcessing stays inside them.
  SetBlockSize(kDefaultBlockSize);
  for (int i = 0; i < NumInputChannels(); ++i) SetInputConnected(i, true);
  for (int i = 0; i < NumOutputChannels(); ++i) SetOutputConnected(i, true);
  InputBusNames().assign(1, "Main Input");
  OutputBusNames().assign(1, "Output");
}

SpeakerArrangement IFxVST3::ArrangementFor(int channels) {
  switch (channels) {
    case 1: return SpeakerArr::kMono;
    case 2: return SpeakerArr::kStereo;
    case 3: return SpeakerArr::k30Music;
    case 4: return SpeakerArr::k40Music;
    case 5: return SpeakerArr::k50;
    case 6: return SpeakerArr::k51;
    default: return SpeakerArr::kEmpty;
  }
}

// ---------------------------------------------------------------- set-up

tresult IFxVST3::initialize(FUnknown* context) {
  return GuardVst3Call([&] {
    const tresult result = CombinedComponent::initialize(context);
    ProcessLockGuard guard(Lock());
    IdentifyHostFrom(context);
    if (result == kResultOk) RegisterBusesAndParameters();
    HostIdentified();
    LoadPreset(0);
    return result;
  });
}

// The host's name, narrowed to its low bytes, picks the host code.
void IFxVST3::IdentifyHostFrom(FUnknown* context) {
  if (!context) return;
  void* answer = nullptr;
  if (context->queryInterface(IHostApplication::iid.bytes, &answer) != kResultOk || !answer) {
    return;
  }
  IHostApplication* app = static_cast<IHostApplication*>(answer);
  String128 name = {};
  app->getName(name);
  name[127] = 0;
  char narrow[128];
  NarrowText(narrow, sizeof narrow, name);
  SetHost(IdentifyHost(narrow), 0);
  TORVA_TRACE_OP("IFxVST3::initialize", "%s %d", narrow, HostCode());
  app->release();
}

void IFxVST3::RegisterBusesAndParameters() {
  const int nIn = NumInputChannels();
  const int nOut = NumOutputChannels();
  if (nIn > 0 && nIn <= 6) {
    AddAudioBus(kInput, InputBusNames().empty() ? "" : InputBusNames()[0].c_str(),
                ArrangementFor(nIn), kMain, kDefaultActive);
  }
  AddAudioBus(kOutput, OutputBusNames().empty() ? "" : OutputBusNames()[0].c_str(),
              ArrangementFor(nOut), kMain, kDefaultActive);
  if (NumPresets() > 0) {
    // Hosts that find kIsProgramChange expect the list flag with it: the
    // value picks one preset out of a list, it is not a continuous control.
    AddParameter(std::make_unique<HostParameter>(kProgramSelectParamId, "Preset", NumPresets(), 0.0,
                                                 kIsProgramChange | kIsList, kRootUnitId));
  }
  AddParameter(std::make_unique<ListParameter>(kHostBypassParamId, "Bypass",
                                               std::vector<std::string>{"off", "on"}, 0,
                                               kCanAutomate | kIsList | kIsBypass, kRootUnitId));
  std::vector<std::string>& groups = GroupNames();
  for (int i = 0; i < NumParams(); ++i) {
    const IParamRecord* record = GetParam(i);
    UnitID unit = kRootUnitId;
    if (record->group[0] != '\0') {
      for (size_t g = 0; g < groups.size(); ++g) {
        if (groups[g] == record->group) unit = static_cast<UnitID>(g + 1);
      }
      if (unit == kRootUnitId) {
        groups.emplace_back(record->group);
        unit = static_cast<UnitID>(groups.size());
      }
    }
    AddParameter(std::make_unique<IFxParameter>(record, static_cast<ParamID>(i), unit));
  }
}

// The controller shows the processing's bypass whenever the processing's
// changes: a block's bypass queue, a restored state, a new set-up.
void IFxVST3::SetHostBypass(bool on) {
  SetBypassed(on);
  controllerBypass_ = on;
}

// The core's start-up order: activating twice, or deactivating what is not
// active, answers kResultFalse and changes nothing.
tresult IFxVST3::setActive(TBool state) {
  return GuardVst3Call([&] {
    ProcessLockGuard guard(Lock());
    const bool done = state != 0 ? BeginProcessing(GetSampleRate(), GetBlockSize())
                                 : EndProcessing();
    return done ? kResultOk : kResultFalse;
  });
}

tresult IFxVST3::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                    SpeakerArrangement* outputs, int32 numOuts) {
  return GuardVst3Call([&] {
    ProcessLockGuard guard(Lock());
    for (int i = 0; i < NumInputChannels(); ++i) SetInputConnected(i, false);
    for (int i = 0; i < NumOutputChannels(); ++i) SetOutputConnected(i, false);
    if (numIns <= 0 || numOuts <= 0 || !inputs || !outputs) return kResultFalse;
    const int in = SpeakerCount(inputs[0]);
    const int out = SpeakerCount(outputs[0]);
    if (!LegalIO(in, out)) return kResultFalse;
    std::vector<AudioBus>& inBuses = Buses(kInput);
    if (!inBuses.empty() && SpeakerCount(inBuses[0].arrangement) != in) {
      RemoveAudioBuses(kInput);
      AddAudioBus(kInput, "Input", ArrangementFor(in), kMain, kDefaultActive);
    }
    std::vector<AudioBus>& outBuses = Buses(kOutput);
    if (!outBuses.empty() && SpeakerCount(outBuses[0].arrangement) != out) {
      RemoveAudioBuses(kOutput);
      AddAudioBus(kOutput, "Output", ArrangementFor(out), kMain, kDefaultActive);
    }
    return numIns != 1 ? kResultFalse : kResultOk;
  });
}

tresult IFxVST3::canProcessSampleSize(int32 symbolicSampleSize) {
  return (symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64) ? kResultOk
                                                                              : kResultFalse;
}

uint32 IFxVST3::getLatencySamples() { return static_cast<uint32>(GetLatency()); }

uint32 IFxVST3::getTailSamples() { return static_cast<uint32>(GetTailSize()); }

// A set-up the effect cannot run is refused whole, so that the last good one
// stays in force: no block size means no output could ever be written, and
// at a rate no audio interface runs at the filters diverge.
tresult IFxVST3::setupProcessing(ProcessSetup& setup) {
  if (canProcessSampleSize(setup.symbolicSampleSize) != kResultOk) return kResultFalse;
  if (setup.maxSamplesPerBlock <= 0 || !IsUsableSampleRate(setup.sampleRate)) {
    return kInvalidArgument;
  }
  ProcessLockGuard guard(Lock());
  // Out of memory: the buffers that did grow are larger than the block size
  // still in force, so processing stays inside them. Longer calls are
  // processed in slices of the scratch length.
  const tresult sized = GuardVst3Call([&] {
    SetBlockSize(std::min(setup.maxSamplesPerBlock, kMaxScratchFrames));
    return kResultOk;
  });
  if (sized != kResultOk) return sized;
  SetSampleRate(setup.sampleRate);
  SetHostBypass(false);
  ResetProcessing();
  setup_ = setup;
  return kResultOk;
}

// ---------------------------------------------------------------- process

// A block with frames to fill answers kResultOk only when its outputs were
// written; a host that gets kResultFalse knows its buffers hold no audio.
// Only the first load of a preset allocates here (it captures the live
// state); a block that runs out of memory is dropped and answered as failed.
tresult IFxVST3::process(ProcessData& data) {
  return GuardVst3Call([&] {
    ProcessLockGuard guard(Lock());
    if (data.processContext) context_ = *data.processContext;
    ApplyParameterChanges(data.inputParameterChanges);
    if (data.numSamples < 0) return kInvalidArgument;
    // A block of no frames only carries parameter changes.
    const tresult unwritten = data.numSamples == 0 ? kResultOk : kResultFalse;
    // The block's own sample size says which buffer type the host passed; a
    // block that contradicts the set-up is not read as the other type.
    if (data.symbolicSampleSize != setup_.symbolicSampleSize) return unwritten;
    bool written = false;
    if (setup_.symbolicSampleSize == kSample32) {
      written = ProcessAudio<float>(data);
    } else if (setup_.symbolicSampleSize == kSample64) {
      written = ProcessAudio<double>(data);
    }
    return written ? kResultOk : unwritten;
  });
}

// Only the last point of each queue counts; all of a block's changes apply
// before its audio.
void IFxVST3::ApplyParameterChanges(IParameterChanges* changes) {
  TORVA_ASSERT_LOCK_HELD(Lock());
  if (!changes) return;
  const int32 count = changes->getParameterCount();
  for (int32 q = 0; q < count; ++q) {
    IParamValueQueue* queue = changes->getParameterData(q);
    if (!queue) continue;
    const int32 points = queue->getPointCount();
    int32 offset = 0;
    ParamValue value = 0.0;
    if (points <= 0 || queue->getPoint(points - 1, offset, value) != kResultOk) continue;
    const ParamID id = queue->getParameterId();
    if (id == kHostBypassParamId) {
      SetHostBypass(value > 0.5);
    } else if (id == kProgramSelectParamId) {
      // The index is trunc(value x presets): 1.0 names no preset, and
      // neither does any value that truncates outside the list.
      const double index = std::trunc(value * NumPresets());
      if (index >= 0.0 && index < NumPresets()) LoadPreset(static_cast<int>(index));
    } else if (IsParamRecordId(id)) {
      SetParameterFromHost(static_cast<int>(id), value, ParamValueForm::Normalized);
    }
  }
}

// Input bus 0 feeds the input channel records in order; each declared output
// bus takes the next output records for its channels, offered without memory
// while the bus is inactive. The core processes calls longer than the block
// size in block-size slices, so that no scratch buffer is ever overrun.
template <class Sample>
bool IFxVST3::ProcessAudio(ProcessData& data) {
  TORVA_ASSERT_LOCK_HELD(Lock());
  HostChannelBinding<Sample> binding(*this);
  if (data.numInputs > 0 && data.inputs) {
    binding.OfferInputs(ChannelBuffers<Sample>(data.inputs[0]), data.inputs[0].numChannels);
  }
  const int declared = static_cast<int>(Buses(kOutput).size());
  const int buses = data.outputs ? std::min(std::max(data.numOutputs, 0), declared) : 0;
  for (int b = 0; b < buses; ++b) {
    const AudioBusBuffers& bus = data.outputs[b];
    Sample** buffers = ChannelBuffers<Sample>(bus);
    binding.OfferOutputs(Buses(kOutput)[b].active ? buffers : nullptr,
                         buffers ? bus.numChannels : 0);
  }
  return binding.Process(data.numSamples,
                         IsBypassed() ? BlockWork::PassThrough : BlockWork::RunEffect);
}

// ---------------------------------------------------------------- state

tresult IFxVST3::getEditorState(IBStream* stream) {
  if (!stream) return kResultFalse;
  return GuardVst3Call([&] {
    StateChunk chunk;
    if (!WriteStoredState(chunk, BypassField::Int32)) return kResultFalse;
    int done = 0;
    while (done < chunk.Size()) {
      int32 written = 0;
      if (stream->write(chunk.Data() + done, chunk.Size() - done, &written) != kResultOk ||
          written <= 0 || written > chunk.Size() - done) {
        return kResultFalse;
      }
      done += written;
    }
    return kResultOk;
  });
}

// The stream is read as far as this instance's own stored state reaches
// (what follows may be the host's) and checked whole before anything
// changes: a short or damaged state answers kResultFalse with every setting
// as it was.
tresult IFxVST3::setEditorState(IBStream* stream) {
  if (!stream) return kResultFalse;
  return GuardVst3Call([&] {
    StateChunk chunk;
    if (!WriteStoredState(chunk, BypassField::Int32)) return kResultFalse;
    const int expected = chunk.Size();
    int got = 0;
    while (got < expected) {
      int32 read = 0;
      if (stream->read(chunk.Data() + got, expected - got, &read) != kResultOk || read <= 0 ||
          read > expected - got) {
        break;
      }
      got += read;
    }
    if (got != expected) return kResultFalse;
    ProcessLockGuard guard(Lock());
    bool bypass = false;
    if (LoadStoredState(chunk, 0, BypassField::Int32, &bypass) < 0) return kResultFalse;
    SetHostBypass(bypass);
    return kResultOk;
  });
}

// ---------------------------------------------------------------- parameters

tresult IFxVST3::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) {
  if (!string || !IsParamRecordId(id)) return kResultFalse;
  return GuardVst3Call([&] {
    const IParamRecord* record = GetParam(static_cast<int>(id));
    WidenText(string, 128,
              record->FormatValueText(valueNormalized, ParamValueForm::Normalized).c_str());
    return kResultOk;
  });
}

tresult IFxVST3::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) {
  HostParameter* parameter = FindParameter(id);
  if (!parameter || !string) return kResultFalse;
  return GuardVst3Call(
      [&] { return parameter->FromString(string, valueNormalized) ? kResultOk : kResultFalse; });
}

ParamValue IFxVST3::normalizedParamToPlain(ParamID id, ParamValue valueNormalized) {
  HostParameter* parameter = FindParameter(id);
  return parameter ? parameter->ToPlain(valueNormalized) : valueNormalized;
}

ParamValue IFxVST3::plainParamToNormalized(ParamID id, ParamValue plainValue) {
  if (!IsParamRecordId(id)) return plainValue;
  return GetParam(static_cast<int>(id))->NormalizedFromPlain(plainValue);
}

// Live values change on the audio thread under the processing lock; reading
// and writing them here under the same lock keeps every access whole and
// ordered with the block that uses it.
ParamValue IFxVST3::getParamNormalized(ParamID id) {
  if (id == kHostBypassParamId) {
    ProcessLockGuard guard(Lock());
    return controllerBypass_ ? 1.0 : 0.0;
  }
  if (!IsParamRecordId(id)) return 0.0;
  ProcessLockGuard guard(Lock());
  return GetParam(static_cast<int>(id))->NormalizedValue();
}

// The host bypass set here is what the controller reports from now on; the
// audio follows it when the host sends the same change with a block, as the
// format has hosts do, so the processing and the saved state keep one source.
// A parameter's value takes the one way in: with audio stopped the host has
// no block to carry it, and the editor must still show it.
tresult IFxVST3::setParamNormalized(ParamID id, ParamValue value) {
  if (id == kHostBypassParamId) {
    if (std::isnan(value)) return kResultFalse;
    ProcessLockGuard guard(Lock());
    controllerBypass_ = value > 0.5;
    return kResultOk;
  }
  if (!IsParamRecordId(id)) return kResultFalse;
  return GuardVst3Call([&] {
    return SetParameterFromHost(static_cast<int>(id), value, ParamValueForm::Normalized)
               ? kResultOk
               : kResultFalse;
  });
}

IPlugView* IFxVST3::createView(FIDString name) {
  if (!name || std::strcmp(name, "editor") != 0 || !WindowEditor()) return nullptr;
  return GuardHostCall(static_cast<IPlugView*>(nullptr), [&]() -> IPlugView* {
    auto* view = new IFxVST3View(this);
    if (!view_) view_ = view;
    return view;
  });
}

void IFxVST3::UpdateEditorSize(int width, int height) {
  if (!GetEditor() || !view_) return;
  view_->EditorWantsSize(width, height);
}

// ---------------------------------------------------------------- units

int32 IFxVST3::getUnitCount() { return static_cast<int32>(GroupNames().size()) + 1; }

tresult IFxVST3::getUnitInfo(int32 unitIndex, UnitInfo& info) {
  const int32 groups = static_cast<int32>(GroupNames().size());
  if (unitIndex < 0 || unitIndex > groups) return kResultFalse;
  info.id = unitIndex;
  info.parentUnitId = unitIndex == 0 ? kNoParentUnitId : kRootUnitId;
  WidenText(info.name, 128, unitIndex == 0 ? "Root Unit" : GroupNames()[unitIndex - 1].c_str());
  info.programListId = kNoProgramListId;
  return kResultOk;
}

tresult IFxVST3::getProgramListInfo(int32 listIndex, ProgramListInfo& info) {
  if (listIndex != 0) return kResultFalse;
  programList_.FillInfo(NumPresets(), info);
  return kResultOk;
}

tresult IFxVST3::getProgramName(ProgramListID listId, int32 programIndex, String128 name) {
  if (listId != programList_.Id() || !name) return kResultFalse;
  // Preset names change when a preset is first loaded, which can happen on
  // the audio thread.
  ProcessLockGuard guard(Lock());
  IPresetSlot* preset = GetPreset(programIndex);
  WidenText(name, 128, preset ? preset->name : "");
  return kResultOk;
}

// ---------------------------------------------------------------- hooks

void IFxVST3::BeginParameterEdit(int index) { BeginEdit(static_cast<ParamID>(index)); }

void IFxVST3::InformHostOfParameterChange(int index, double normalized) {
  PerformEdit(static_cast<ParamID>(index), normalized);
}

void IFxVST3::EndParameterEdit(int index) { EndEdit(static_cast<ParamID>(index)); }

bool IFxVST3::IsOfflineRendering() { return setup_.processMode == kOffline; }

int32_t IFxVST3::GetSamplePosition() {
  return static_cast<int32_t>(static_cast<uint32_t>(context_.projectTimeSamples & 0xFFFFFFFF));
}

double IFxVST3::GetTempo() { return context_.tempo; }

void IFxVST3::GetTimeSignature(int* numerator, int* denominator) {
  if (numerator) *numerator = context_.timeSigNumerator;
  if (denominator) *denominator = context_.timeSigDenominator;
}

// The context's validity bits are not consulted.
void IFxVST3::GetTransportInfo(ITransportInfo* info) {
  if (!info) return;
  info->tempo = context_.tempo;
  info->samplePosition = static_cast<double>(context_.projectTimeSamples);
  info->ppqPosition = context_.projectTimeMusic;
  info->lastBarPosition = context_.barPositionMusic;
  info->cycleStart = context_.cycleStartMusic;
  info->cycleEnd = context_.cycleEndMusic;
  info->numerator = context_.timeSigNumerator;
  info->denominator = context_.timeSigDenominator;
  info->transportPlaying = (context_.state & kPlaying) != 0;
  info->cycleActive = (context_.state & kCycleActive) != 0;
}
