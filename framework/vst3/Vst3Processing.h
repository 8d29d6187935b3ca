/*
 * Declares the audio side of the VST3 binary interface: the scalar aliases and enum values host
 * and plug-in exchange, the structs for buses, processing set-up, per-block buffers and transport,
 * and the interfaces called across. The host learns and arranges buses through IComponent and
 * IAudioProcessor and calls setupProcessing with a ProcessSetup. It then calls process once per
 * block with a ProcessData pointing at that block's buffers, parameter queues, event lists and
 * ProcessContext. Each struct's size and offsets are pinned by static_asserts at the end, and each
 * interface's virtual functions keep declaration order as slot order.
 */
#pragma once
// The component and audio-processor family: buses, processing set-up, the
// per-block process data with its parameter queues and the process context.
#include "framework/vst3/Vst3Base.h"

namespace vst3 {

using ParamID = uint32;
using ParamValue = double;
using SampleRate = double;
using TSamples = int64;
using TQuarterNotes = double;
using Sample32 = float;
using Sample64 = double;
using SpeakerArrangement = uint64;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;

// Values carried in the int32 aliases above: MediaType, BusDirection, BusType, the processMode
// fields and symbolicSampleSize hold these numbers.
enum MediaTypes : int32 { kAudio = 0, kEvent = 1 };
enum BusDirections : int32 { kInput = 0, kOutput = 1 };
enum BusTypes : int32 { kMain = 0, kAux = 1 };
// A bit in BusInfo::flags.
enum BusFlags : uint32 { kDefaultActive = 1 };
enum ProcessModes : int32 { kRealtime = 0, kPrefetch = 1, kOffline = 2 };
enum SymbolicSampleSizes : int32 { kSample32 = 0, kSample64 = 1 };
// The getTailSamples value that reports no tail.
constexpr uint32 kNoTail = 0;

// Speaker arrangements: one bit per speaker, channel count = bits set.
namespace SpeakerArr {
// Bit counts give the channel counts SpeakerCount reports: kMono has one bit set, kStereo 0x3 two,
// k30Music 0x103 three, k40Music 0x33 four, k50 0x37 five and k51 0x3F six.
constexpr SpeakerArrangement kEmpty = 0x0;
constexpr SpeakerArrangement kMono = 0x80000;
constexpr SpeakerArrangement kStereo = 0x3;
constexpr SpeakerArrangement k30Music = 0x103;
constexpr SpeakerArrangement k40Music = 0x33;
constexpr SpeakerArrangement k50 = 0x37;
constexpr SpeakerArrangement k51 = 0x3F;
}  // namespace SpeakerArr

// Counts set bits by clearing the lowest one each pass (arr & (arr - 1)), so the loop runs once
// per bit; for k50, 0x37 goes to 0x36, 0x34, 0x30, 0x20, then 0, and the result is 5. kEmpty
// returns 0.
inline int32 SpeakerCount(SpeakerArrangement arr) {
  int32 n = 0;
  for (; arr; arr &= arr - 1) ++n;
  return n;
}

// Filled by getBusInfo; name sits at offset 12 after three int32s and takes 256 bytes, so busType
// lands at 268 and flags at 272.
struct BusInfo {
  MediaType mediaType;
  BusDirection direction;
  int32 channelCount;
  String128 name;
  BusType busType;
  uint32 flags;
};

struct RoutingInfo {
  MediaType mediaType;
  int32 busIndex;
  int32 channel;
};

// maxSamplesPerBlock ends at 12, so 4 bytes of padding put the double sampleRate at 16 and make
// the struct 24 bytes.
struct ProcessSetup {
  int32 processMode;
  int32 symbolicSampleSize;
  int32 maxSamplesPerBlock;
  SampleRate sampleRate;
};

// One bus's channels for a block. The union is read through channelBuffers32 when
// symbolicSampleSize is kSample32 and through channelBuffers64 when it is kSample64; either points
// at numChannels channel pointers. Padding after numChannels puts the 64-bit silenceFlags at 8.
struct AudioBusBuffers {
  int32 numChannels;
  uint64 silenceFlags;
  union {
    Sample32** channelBuffers32;
    Sample64** channelBuffers64;
  };
};

struct FrameRate {
  uint32 framesPerSecond;
  uint32 flags;
};

// Two bytes then an int16 make 4 bytes with alignment 2.
struct Chord {
  uint8 keyNote;
  uint8 rootNote;
  int16 chordMask;
};

// Bits of ProcessContext::state: the Valid bits tell which ProcessContext fields the host filled
// in, and kPlaying, kCycleActive and kRecording report transport status.
enum ProcessContextStates : uint32 {
  kPlaying = 0x2,
  kCycleActive = 0x4,
  kRecording = 0x8,
  kSystemTimeValid = 0x100,
  kProjectTimeMusicValid = 0x200,
  kTempoValid = 0x400,
  kBarPositionValid = 0x800,
  kCycleValid = 0x1000,
  kTimeSigValid = 0x2000,
  kSmpteValid = 0x4000,
  kClockValid = 0x8000,
  kContTimeValid = 0x20000,
  kChordValid = 0x40000,
};

// Padding after state puts sampleRate at 8; the int64 and double members run in 8-byte steps to
// tempo at 72, then the int32 fields, chord and frameRate fill 80 to 108, padded to 112 for the
// 8-byte alignment.
struct ProcessContext {
  uint32 state;
  double sampleRate;
  TSamples projectTimeSamples;
  int64 systemTime;
  TSamples continousTimeSamples;
  TQuarterNotes projectTimeMusic;
  TQuarterNotes barPositionMusic;
  TQuarterNotes cycleStartMusic;
  TQuarterNotes cycleEndMusic;
  double tempo;
  int32 timeSigNumerator;
  int32 timeSigDenominator;
  Chord chord;
  int32 smpteOffsetSubframes;
  FrameRate frameRate;
  int32 samplesToNextClock;
};

// One parameter's automation points within a block (host object).
class IParamValueQueue : public FUnknown {
 public:
  // getPoint reads the point at index into its two out parameters; indexes run from 0 to
  // getPointCount() - 1.
  virtual ParamID TORVA_VST3_API getParameterId() = 0;
  virtual int32 TORVA_VST3_API getPointCount() = 0;
  virtual tresult TORVA_VST3_API getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
  virtual tresult TORVA_VST3_API addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;
  static constexpr Uid iid = MakeUid(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
};

// The queues of one block (host object); returned queues are borrowed.
class IParameterChanges : public FUnknown {
 public:
  virtual int32 TORVA_VST3_API getParameterCount() = 0;
  virtual IParamValueQueue* TORVA_VST3_API getParameterData(int32 index) = 0;
  virtual IParamValueQueue* TORVA_VST3_API addParameterData(const ParamID& id, int32& index) = 0;
  static constexpr Uid iid = MakeUid(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
};

struct Event;  // note events; this effect takes none

class IEventList : public FUnknown {
 public:
  virtual int32 TORVA_VST3_API getEventCount() = 0;
  virtual tresult TORVA_VST3_API getEvent(int32 index, Event& e) = 0;
  virtual tresult TORVA_VST3_API addEvent(Event& e) = 0;
  static constexpr Uid iid = MakeUid(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);
};

// The argument of each process call. Five int32s take 20 bytes and padding puts the first pointer,
// inputs, at 24; inputs and outputs point at numInputs and numOutputs AudioBusBuffers, and
// numSamples is the block length each channel buffer holds.
struct ProcessData {
  int32 processMode;
  int32 symbolicSampleSize;
  int32 numSamples;
  int32 numInputs;
  int32 numOutputs;
  AudioBusBuffers* inputs;
  AudioBusBuffers* outputs;
  IParameterChanges* inputParameterChanges;
  IParameterChanges* outputParameterChanges;
  IEventList* inputEvents;
  IEventList* outputEvents;
  ProcessContext* processContext;
};

class IComponent : public IPluginBase {
 public:
  // Writes the controller's class id into the caller's TUID array.
  virtual tresult TORVA_VST3_API getControllerClassId(TUID classId) = 0;
  virtual tresult TORVA_VST3_API setIoMode(IoMode mode) = 0;
  virtual int32 TORVA_VST3_API getBusCount(MediaType type, BusDirection dir) = 0;
  virtual tresult TORVA_VST3_API getBusInfo(MediaType type, BusDirection dir, int32 index,
                                            BusInfo& bus) = 0;
  virtual tresult TORVA_VST3_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
  virtual tresult TORVA_VST3_API activateBus(MediaType type, BusDirection dir, int32 index,
                                             TBool state) = 0;
  virtual tresult TORVA_VST3_API setActive(TBool state) = 0;
  // The processor's state (the controller's pair lives in other slots).
  virtual tresult TORVA_VST3_API setState(IBStream* state) = 0;
  virtual tresult TORVA_VST3_API getState(IBStream* state) = 0;
  static constexpr Uid iid = MakeUid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
};

class IAudioProcessor : public FUnknown {
 public:
  // inputs and outputs point at numIns and numOuts arrangements, one per bus in bus order.
  virtual tresult TORVA_VST3_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                    SpeakerArrangement* outputs, int32 numOuts) = 0;
  virtual tresult TORVA_VST3_API getBusArrangement(BusDirection dir, int32 index,
                                                   SpeakerArrangement& arr) = 0;
  // Takes a SymbolicSampleSizes value, kSample32 or kSample64.
  virtual tresult TORVA_VST3_API canProcessSampleSize(int32 symbolicSampleSize) = 0;
  virtual uint32 TORVA_VST3_API getLatencySamples() = 0;
  virtual tresult TORVA_VST3_API setupProcessing(ProcessSetup& setup) = 0;
  virtual tresult TORVA_VST3_API setProcessing(TBool state) = 0;
  virtual tresult TORVA_VST3_API process(ProcessData& data) = 0;
  virtual uint32 TORVA_VST3_API getTailSamples() = 0;
  static constexpr Uid iid = MakeUid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
};

// ---- Layout checks (identical on both targets) ----
static_assert(sizeof(BusInfo) == 276 && alignof(BusInfo) == 4, "BusInfo");
// BusInfo: 12 + 256 = 268 for busType, then flags at 272 and the record ends at 276.
static_assert(offsetof(BusInfo, name) == 12 && offsetof(BusInfo, busType) == 268 &&
                  offsetof(BusInfo, flags) == 272,
              "BusInfo fields");
static_assert(sizeof(RoutingInfo) == 12, "RoutingInfo");
static_assert(sizeof(ProcessSetup) == 24 && alignof(ProcessSetup) == 8, "ProcessSetup");
static_assert(offsetof(ProcessSetup, maxSamplesPerBlock) == 8 &&
                  offsetof(ProcessSetup, sampleRate) == 16,
              "ProcessSetup fields");
// AudioBusBuffers: 4 bytes of padding after numChannels, then the 8-byte mask and the pointer.
static_assert(sizeof(AudioBusBuffers) == 24 && alignof(AudioBusBuffers) == 8, "AudioBusBuffers");
static_assert(offsetof(AudioBusBuffers, silenceFlags) == 8 &&
                  offsetof(AudioBusBuffers, channelBuffers32) == 16,
              "AudioBusBuffers fields");
static_assert(sizeof(FrameRate) == 8 && sizeof(Chord) == 4 && alignof(Chord) == 2, "FrameRate");
static_assert(sizeof(ProcessContext) == 112 && alignof(ProcessContext) == 8, "ProcessContext");
static_assert(offsetof(ProcessContext, sampleRate) == 8 &&
                  offsetof(ProcessContext, projectTimeSamples) == 16 &&
                  offsetof(ProcessContext, projectTimeMusic) == 40 &&
                  offsetof(ProcessContext, barPositionMusic) == 48 &&
                  offsetof(ProcessContext, cycleStartMusic) == 56 &&
                  offsetof(ProcessContext, tempo) == 72 &&
                  offsetof(ProcessContext, timeSigNumerator) == 80 &&
                  offsetof(ProcessContext, chord) == 88 &&
                  offsetof(ProcessContext, smpteOffsetSubframes) == 92 &&
                  offsetof(ProcessContext, frameRate) == 96 &&
                  offsetof(ProcessContext, samplesToNextClock) == 104,
              "ProcessContext fields");
// After inputs the seven pointers follow in 8-byte steps, so processContext, the last, sits at 72
// and the struct ends at 80.
static_assert(sizeof(ProcessData) == 80 && alignof(ProcessData) == 8, "ProcessData");
static_assert(offsetof(ProcessData, numOutputs) == 16 && offsetof(ProcessData, inputs) == 24 &&
                  offsetof(ProcessData, outputs) == 32 &&
                  offsetof(ProcessData, inputParameterChanges) == 40 &&
                  offsetof(ProcessData, inputEvents) == 56 &&
                  offsetof(ProcessData, processContext) == 72,
              "ProcessData fields");

}  // namespace vst3
