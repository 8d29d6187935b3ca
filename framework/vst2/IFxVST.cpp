// IFxVST: construction, the record, and the operations that call the host.
#include "framework/vst2/IFxVST.h"

#include <string>

#include "framework/plugbase/HostIdentity.h"
#include "framework/plugbase/IEditorLink.h"
#include "framework/plugbase/PackedVersion.h"
#include "framework/plugbase/Trace.h"

namespace {
// Maps a channel count to the arrangement type reported to the host. For example, 0, 1 and 2
// channels get the empty, mono and stereo types, and any other count, such as 6, gets the
// user-defined type.
VstInt32 ArrangementTypeFor(int channels) {
  if (channels == 0) return kSpeakerArrEmpty;
  if (channels == 1) return kSpeakerArrMono;
  if (channels == 2) return kSpeakerArrStereo;
  return kSpeakerArrUserDefined;
}

// The flags the transport query asks for and tests: ppq position, tempo,
// bars, cycle and time signature.
constexpr VstInt32 kTransportMask = kVstPpqPosValid | kVstTempoValid | kVstBarsValid |
                                    kVstCyclePosValid | kVstTimeSigValid;
static_assert(kTransportMask == 0x3E00, "transport request mask");
}  // namespace

// Fills the record the host sees. The callbacks are the static entries, which find this instance
// again through `object`, and the counts come from the identity and shape passed to IFxBase. Every
// channel starts connected, and the block size is 1024 until the host sends effSetBlockSize.
IFxVST::IFxVST(HostArgument host, const PluginIdentity& identity, const PluginShape& shape)
    : IFxBase(identity, shape, PluginFormat::VST2), host_(host) {
  effect_.magic = kEffectMagic;
  effect_.dispatcher = &IFxVST::VSTDispatcher;
  effect_.process = &IFxVST::VSTProcess;
  effect_.setParameter = &IFxVST::VSTSetParameter;
  effect_.getParameter = &IFxVST::VSTGetParameter;
  effect_.processReplacing = &IFxVST::VSTProcessReplacing;
  effect_.processDoubleReplacing = &IFxVST::VSTProcessDoubleReplacing;
  effect_.object = this;
  effect_.numPrograms = NumPresets();
  effect_.numParams = NumParams();
  effect_.numInputs = NumInputChannels();
  effect_.numOutputs = NumOutputChannels();
  effect_.uniqueID = static_cast<VstInt32>(UniqueId());
  // The record carries the version as a decimal number, converted from the packed form Version
  // returns.
  effect_.version = DecimalFromPackedVersion(Version());
  effect_.ioRatio = 1.0f;
  effect_.initialDelay = 0;
  effect_.flags = effFlagsCanReplacing | effFlagsCanDoubleReplacing;
  // Mono is advertised only when LegalIO accepts 1 input with -1 outputs.
  if (LegalIO(1, -1)) effect_.flags |= effFlagsCanMono;

  inputArrangement_.type = ArrangementTypeFor(NumInputChannels());
  inputArrangement_.numChannels = NumInputChannels();
  outputArrangement_.type = ArrangementTypeFor(NumOutputChannels());
  outputArrangement_.numChannels = NumOutputChannels();

  for (int i = 0; i < NumInputChannels(); ++i) SetInputConnected(i, true);
  for (int i = 0; i < NumOutputChannels(); ++i) SetOutputConnected(i, true);
  SetBlockSize(1024);
}

IFxVST::~IFxVST() {
  // These chunks back the data pointers that GetChunk lends to the host.
  programChunk_.Clear();
  bankChunk_.Clear();
}

void IFxVST::FinishCreation() {
  FillDefaultPresets("Empty", NumPresets());
  // numPrograms was set from NumPresets in the constructor, so an effect with no presets still
  // reports 1 program here.
  if (effect_.numPrograms < 1) effect_.numPrograms = 1;
}

IFxVST* IFxVST::FromEffect(AEffect* effect) {
  return effect ? static_cast<IFxVST*>(effect->object) : nullptr;
}

VstIntPtr IFxVST::CallHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  // Without a host callback every request yields 0, and each caller reads that as no answer: no
  // time record, not offline, or the event not taken.
  return host_ ? host_(&effect_, opcode, index, value, ptr, opt) : 0;
}

const VstTimeInfo* IFxVST::HostTime(VstInt32 mask) {
  // The host returns the address of its time record as an integer, and 0 means there is none.
  // `mask` names the optional fields the host should fill.
  return reinterpret_cast<const VstTimeInfo*>(CallHost(audioMasterGetTime, 0, mask, nullptr, 0.0f));
}

void IFxVST::BeginParameterEdit(int index) {
  CallHost(audioMasterBeginEdit, index, 0, nullptr, 0.0f);
}

void IFxVST::InformHostOfParameterChange(int index, double normalized) {
  CallHost(audioMasterAutomate, index, 0, nullptr, static_cast<float>(normalized));
}

void IFxVST::EndParameterEdit(int index) { CallHost(audioMasterEndEdit, index, 0, nullptr, 0.0f); }

void IFxVST::NotifyHostOfProgramChange() {
  CallHost(audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f);
}

bool IFxVST::IsOfflineRendering() {
  return CallHost(audioMasterGetCurrentProcessLevel, 0, 0, nullptr, 0.0f) ==
         kVstProcessLevelOffline;
}

int32_t IFxVST::GetSamplePosition() {
  const VstTimeInfo* time = HostTime(0);
  // A NaN or negative position fails the >= test and reads as 0.
  if (!time || !(time->samplePos >= 0.0)) return 0;
  // Positions past 2^31 samples (about 13 hours at 44.1 kHz) saturate rather
  // than overflow the conversion.
  const double rounded = time->samplePos + 0.5;
  // Adding 0.5 rounds to the nearest sample. For example, 1000.6 becomes 1001.1, which truncates
  // to 1001, and any rounded value from 2147483647 up returns INT32_MAX.
  if (rounded >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(rounded);
}

double IFxVST::GetTempo() {
  const VstTimeInfo* time = HostTime(kVstTempoValid);
  // The tempo is used only when the host set kVstTempoValid. A NaN or negative tempo, or no record
  // at all, reads as 0.0.
  if (!time || !(time->flags & kVstTempoValid) || !(time->tempo >= 0.0)) return 0.0;
  return time->tempo;
}

void IFxVST::GetTimeSignature(int* numerator, int* denominator) {
  // Both outputs are zeroed first, so every early return leaves 0 and 0. Either pointer may be
  // null.
  if (numerator) *numerator = 0;
  if (denominator) *denominator = 0;
  const VstTimeInfo* time = HostTime(kVstTimeSigValid);
  if (!time || !(time->flags & kVstTimeSigValid)) return;
  if (time->timeSigNumerator < 0 || time->timeSigDenominator < 0) return;
  if (numerator) *numerator = time->timeSigNumerator;
  if (denominator) *denominator = time->timeSigDenominator;
}

void IFxVST::GetTransportInfo(ITransportInfo* info) {
  if (!info) return;
  const VstTimeInfo* time = HostTime(kTransportMask);
  // If none of the requested flags is set, nothing in info changes, not even the position or play
  // state. Otherwise each field is copied only when its flag is set and its value is in range, so
  // the others keep what the caller put there.
  if (!time || !(time->flags & kTransportMask)) return;
  info->samplePosition = time->samplePos;
  if ((time->flags & kVstPpqPosValid) && time->ppqPos >= 0.0) info->ppqPosition = time->ppqPos;
  if ((time->flags & kVstTempoValid) && time->tempo > 0.0) info->tempo = time->tempo;
  if ((time->flags & kVstBarsValid) && time->barStartPos >= 0.0) {
    info->lastBarPosition = time->barStartPos;
  }
  if ((time->flags & kVstCyclePosValid) && time->cycleStartPos >= 0.0 && time->cycleEndPos >= 0.0) {
    info->cycleStart = time->cycleStartPos;
    info->cycleEnd = time->cycleEndPos;
  }
  if ((time->flags & kVstTimeSigValid) && time->timeSigNumerator > 0 &&
      time->timeSigDenominator > 0) {
    info->numerator = time->timeSigNumerator;
    info->denominator = time->timeSigDenominator;
  }
  // These two flags are read whether or not they were part of the request mask.
  info->transportPlaying = (time->flags & kVstTransportPlaying) != 0;
  info->cycleActive = (time->flags & kVstTransportCycleActive) != 0;
}

int32_t IFxVST::GetHost() {
  // Two threads asking first must not both identify the host and write the
  // stored code at once.
  ProcessLockGuard guard(Lock());
  // kHostNotIdentified marks the first call. Afterwards the stored code is returned without asking
  // the host.
  if (HostCode() != kHostNotIdentified) return HostCode();
  char product[256];
  product[0] = '\0';
  CallHost(audioMasterGetProductString, 0, 0, product, 0.0f);
  // A host that fills the whole buffer without a terminator still leaves us
  // a terminated text.
  product[sizeof product - 1] = '\0';
  uint32_t hostVersion = 0;
  // The vendor version is requested only when the host gave a product string; otherwise the
  // version stays 0.
  if (product[0] != '\0') {
    const VstIntPtr decimal = CallHost(audioMasterGetVendorVersion, 0, 0, nullptr, 0.0f);
    hostVersion = PackedVersionFromDecimal(static_cast<int32_t>(decimal));
  }
  // Storing the code and version here lets later calls, and PrepareForHost, read them without
  // asking the host again.
  SetHost(IdentifyHost(product), hostVersion);
  TORVA_TRACE_OP("IFxVST::GetHost", "%d %s %s", HostCode(), product,
                 FormatVersionText(hostVersion).c_str());
  return HostCode();
}

bool IFxVST::SendMidiMessage(const IMidiMessage& message) {
  // The event is zero-initialised, and byteSize covers the whole VstMidiEvent. Only the first
  // three data bytes carry the message.
  VstMidiEvent event = {};
  event.type = kVstMidiType;
  event.byteSize = static_cast<VstInt32>(sizeof event);
  event.deltaFrames = message.offset;
  event.midiData[0] = static_cast<char>(message.status);
  event.midiData[1] = static_cast<char>(message.data1);
  event.midiData[2] = static_cast<char>(message.data2);
  VstEvents events = {};
  events.numEvents = 1;
  // VstEvents has room for two event pointers. One event is sent, and the second slot is set to
  // null.
  events.events[0] = reinterpret_cast<VstEvent*>(&event);
  events.events[1] = nullptr;
  // Only an answer of 1 counts as taken. Any other value, including 0 when there is no host, gives
  // false.
  return CallHost(audioMasterProcessEvents, 0, 0, &events, 0.0f) == 1;
}

bool IFxVST::SendSysExMessage(const ISysExMessage& message) {
  VstMidiSysexEvent event = {};
  event.type = kVstSysExType;
  event.byteSize = static_cast<VstInt32>(sizeof event);
  event.deltaFrames = message.offset;
  event.dumpBytes = message.size;
  // The host is handed the caller's sysex bytes as they are, with no copy made here, so
  // message.data must stay valid through the call.
  event.sysexDump = const_cast<char*>(reinterpret_cast<const char*>(message.data));
  VstEvents events = {};
  events.numEvents = 1;
  events.events[0] = reinterpret_cast<VstEvent*>(&event);
  events.events[1] = nullptr;
  return CallHost(audioMasterProcessEvents, 0, 0, &events, 0.0f) == 1;
}

void IFxVST::PrepareForHost() {
  // Runs once per instance; every later effOpen returns here at once.
  if (hostPrepared_) return;
  hostPrepared_ = true;
  const int32_t host = GetHost();
  // These hosts hand buffers to every output pin but to no input pin beyond
  // the first pair.
  if (host == 15 || host == 17 || host == 19 || host == 20) {
    for (int i = 2; i < NumInputChannels(); ++i) SetInputConnected(i, false);
    for (int i = 2; i < NumOutputChannels(); ++i) SetOutputConnected(i, true);
  }
  // The record's and both arrangements' channel counts are refreshed from the current counts
  // before HostIdentified runs.
  effect_.numInputs = inputArrangement_.numChannels = NumInputChannels();
  effect_.numOutputs = outputArrangement_.numChannels = NumOutputChannels();
  HostIdentified();
}

void IFxVST::AttachEditor(IEditorLink* editor) {
  IFxBase::AttachEditor(editor);
  // A host must never be offered an editor it cannot open: an editor without
  // a window backend stays unannounced.
  if (!editor || !editor->HasWindowBackend()) return;
  effect_.flags |= effFlagsHasEditor;
  // The rectangle starts at the origin and takes the editor window's size, which effEditGetRect
  // later hands to the host.
  editorRect_.top = 0;
  editorRect_.left = 0;
  editorRect_.bottom = static_cast<VstInt16>(editor->EditorWindowHeight());
  editorRect_.right = static_cast<VstInt16>(editor->EditorWindowWidth());
}

void IFxVST::UpdateEditorSize(int width, int height) {
  // Without an attached editor the rectangle stays as it is and the host is not asked to resize.
  if (!GetEditor()) return;
  editorRect_.top = 0;
  editorRect_.left = 0;
  editorRect_.bottom = static_cast<VstInt16>(height);
  editorRect_.right = static_cast<VstInt16>(width);
  // The core learns the new size before the host is asked to resize its frame.
  EditorResized(width, height);
  // Hosts that resize their editor frame on request do so now; the others
  // (Ardour answers 0) read the rectangle again. Either way the editor's
  // window takes the size (a host that keeps its own window smaller or
  // larger gets the editor fitted in by the window backend).
  CallHost(audioMasterSizeWindow, width, height, nullptr, 0.0f);
  // WindowEditor may be null. In that case only the rectangle and the host's frame change.
  if (IEditorLink* editor = WindowEditor()) editor->SetWindowSize(width, height);
}

void IFxVST::SetLatency(int samples) {
  IFxBase::SetLatency(samples);
  // initialDelay is the field the host reads from the record, so it must match the latency kept by
  // IFxBase.
  effect_.initialDelay = samples;
}
