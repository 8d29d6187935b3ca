// The binding in-process, under a small probe effect: what a host cannot see
// through the module (host identification, the core's hooks, the editor
// push, units from parameter groups, presets beyond the first).
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/common/ProbeIdentity.h"
#include "framework/vst3/IFxVST3.h"
#include "tests/common/RecordingEditorLink.h"
#include "tests/common/vst3/HostObjects.h"

using namespace vst3;

namespace {

// Three parameters in two groups, two presets, pass-through audio.
class ProbeEffect : public IFxVST3 {
 public:
  // The constructor leaves three effect parameters; the last string given to each SetUp call is
  // its group, which later becomes a unit.
  ProbeEffect() : IFxVST3(nullptr, kProbeIdentity, ProbeShape("1-1 2-2", 3, 2)) {
    GetParam(0)->SetUpNumeric("Gain", 0.0, 0.0, 10.0, 0.1, "dB", "Amp", 1.0);
    GetParam(1)->SetUpNumeric("Tone", 5.0, 0.0, 10.0, 0.1, "", "EQ", 1.0);
    // An integer range 0..3, which shows up as stepCount 3 in GroupsBecomeUnits.
    GetParam(2)->SetUpInteger("Drive", 1.0, 0.0, 3.0, "", "Amp");
    FillDefaultPresets("-", 1);
  }
  // Counted per call: the tests expect one call per initialize, including a repeated initialize
  // that answers kResultFalse.
  void HostIdentified() override { ++hostIdentified; }
  // Records every transport query during process, then passes the audio through the base class, so
  // tests read what the process context delivered.
  void ProcessBlock(double** in, double** out, int frames) override {
    GetTransportInfo(&transport);
    samplePosition = GetSamplePosition();
    GetTimeSignature(&numerator, &denominator);
    tempo = GetTempo();
    offline = IsOfflineRendering();
    IFxBase::ProcessBlock(in, out, frames);
  }
  // Written on the process call and read by the test after process returns on the same thread.
  int hostIdentified = 0;
  ITransportInfo transport;
  int32_t samplePosition = 0;
  int numerator = 0, denominator = 0;
  double tempo = 0.0;
  bool offline = false;
};

// The probe is released through its own reference count instead of delete, so a holder that still
// references it keeps it alive.
struct ProbeDeleter {
  void operator()(ProbeEffect* p) const { p->release(); }
};
using Probe = std::unique_ptr<ProbeEffect, ProbeDeleter>;

// Appends each gesture to one string so the test can compare the exact order of begin, perform and
// end.
class RecordingHandler : public host::ComponentHandler {
 public:
  tresult TORVA_VST3_API beginEdit(ParamID id) override {
    log += "b" + std::to_string(id);
    return kResultOk;
  }
  tresult TORVA_VST3_API performEdit(ParamID id, ParamValue v) override {
    // std::to_string on a double gives six decimals; the expected string is built the same way.
    log += "p" + std::to_string(id) + "=" + std::to_string(v);
    return kResultOk;
  }
  tresult TORVA_VST3_API endEdit(ParamID id) override {
    log += "e" + std::to_string(id);
    return kResultOk;
  }
  std::string log;
};

// A context that is not a host application.
class BareContext : public host::StackObject<IBStream> {
 public:
  // Every stream call fails; the object only serves as a non-null context that is not a host
  // application.
  tresult TORVA_VST3_API read(void*, int32, int32*) override { return kResultFalse; }
  tresult TORVA_VST3_API write(void*, int32, int32*) override { return kResultFalse; }
  tresult TORVA_VST3_API seek(int64, int32, int64*) override { return kResultFalse; }
  tresult TORVA_VST3_API tell(int64*) override { return kResultFalse; }
};

TEST(Vst3Binding, HostIsIdentifiedFromTheApplicationName) {
  struct Row {
    const char* name;  // null: no host application behind the context
    int32_t code;
  } rows[] = {{"REAPER", 1},
              {"Cubase Pro 10", 3},
              {"Steinberg Nuendo", 4},
              {"PreSonus Studio One", 26},
              {"My Host", 0},
              {"", 0},
              {nullptr, -1}};
  // A fresh probe per row, so no host code from an earlier row can remain.
  for (const Row& r : rows) {
    Probe fx(new ProbeEffect);
    // Built for every row, but passed only when the row has a name; the null row passes the bare
    // stream instead.
    host::HostApplication app(r.name ? r.name : "");
    BareContext bare;
    FUnknown* context = r.name ? static_cast<FUnknown*>(&app) : &bare;
    EXPECT_EQ(fx->initialize(context), kResultOk);
    EXPECT_EQ(fx->HostCode(), r.code) << (r.name ? r.name : "(none)");
    EXPECT_EQ(fx->HostVersion(), 0u);
    EXPECT_EQ(fx->hostIdentified, 1);
    EXPECT_EQ(app.Held() + bare.Held(), 1);  // the kept context only
    // Terminated before the probe is released at the end of the iteration.
    fx->terminate();
  }
}

TEST(Vst3Binding, SecondInitializeWithoutContextAddsNothing) {
  Probe fx(new ProbeEffect);
  // A second initialize answers kResultFalse yet still runs HostIdentified, and the counts below
  // show nothing was added twice.
  EXPECT_EQ(fx->initialize(nullptr), kResultOk);
  EXPECT_EQ(fx->initialize(nullptr), kResultFalse);
  // Three effect parameters plus the preset and bypass parameters listed first.
  EXPECT_EQ(fx->getParameterCount(), 5);
  EXPECT_EQ(fx->getBusCount(kAudio, kInput), 1);
  EXPECT_EQ(fx->hostIdentified, 2);
}

TEST(Vst3Binding, GroupsBecomeUnits) {
  Probe fx(new ProbeEffect);
  ASSERT_EQ(fx->initialize(nullptr), kResultOk);
  // The root unit plus one unit per distinct group name, Amp and EQ.
  ASSERT_EQ(fx->getUnitCount(), 3);
  struct Row {
    int32 index;
    const char* name;
    UnitID parent;
  } units[] = {{0, "Root Unit", -1}, {1, "Amp", 0}, {2, "EQ", 0}};
  for (const Row& r : units) {
    UnitInfo info;
    ASSERT_EQ(fx->getUnitInfo(r.index, info), kResultOk);
    char name[128];
    NarrowText(name, sizeof name, info.name);
    EXPECT_EQ(info.id, r.index);
    EXPECT_STREQ(name, r.name);
    EXPECT_EQ(info.parentUnitId, r.parent);
  }
  // Parameter infos: preset, bypass, then Gain (Amp), Tone (EQ), Drive (Amp).
  struct ParamRow {
    int32 index;
    UnitID unit;
    int32 steps;
    const char* units;
  } params[] = {{0, 0, 2, ""}, {1, 0, 1, ""}, {2, 1, 0, "dB"}, {3, 2, 0, ""}, {4, 1, 3, ""}};
  for (const ParamRow& r : params) {
    ParameterInfo info;
    ASSERT_EQ(fx->getParameterInfo(r.index, info), kResultOk);
    char units[128];
    NarrowText(units, sizeof units, info.units);
    EXPECT_EQ(info.unitId, r.unit) << r.index;
    EXPECT_EQ(info.stepCount, r.steps) << r.index;
    EXPECT_STREQ(units, r.units) << r.index;
  }
  // A second initialize after terminate finds the groups already listed.
  fx->terminate();
  ASSERT_EQ(fx->initialize(nullptr), kResultOk);
  EXPECT_EQ(fx->getUnitCount(), 3);
}

TEST(Vst3Binding, EditorGesturesReachTheComponentHandler) {
  Probe fx(new ProbeEffect);
  ASSERT_EQ(fx->initialize(nullptr), kResultOk);
  // Without a handler the hooks do nothing.
  fx->BeginParameterEdit(1);
  fx->SetParameterFromEditor(1, 0.3);
  fx->EndParameterEdit(1);
  RecordingHandler handler;
  ASSERT_EQ(fx->setComponentHandler(&handler), kResultOk);
  fx->BeginParameterEdit(2);
  fx->SetParameterFromEditor(2, 0.4);  // snaps to 1 of 0..3; the host hears 0.4
  fx->EndParameterEdit(2);
  // Only the three calls made after setComponentHandler appear, in begin, perform, end order.
  EXPECT_EQ(handler.log, "b2p2=" + std::to_string(0.4) + "e2");
  // 0.4 of the range 0..3 is 1.2, stored as the integer 1.
  EXPECT_DOUBLE_EQ(fx->GetParam(2)->value, 1.0);
  fx->terminate();
  // Terminate gives back the handler reference taken by setComponentHandler.
  EXPECT_EQ(handler.Held(), 0);
}

TEST(Vst3Binding, ProcessContextFeedsTheTransportQueries) {
  Probe fx(new ProbeEffect);
  ASSERT_EQ(fx->initialize(nullptr), kResultOk);
  // Offline mode, 64-bit samples, at most 32 frames per block, 48 kHz; the offline mode is what
  // makes IsOfflineRendering true.
  ProcessSetup setup{kOffline, kSample64, 32, 48000.0};
  ASSERT_EQ(fx->setupProcessing(setup), kResultOk);
  EXPECT_DOUBLE_EQ(fx->GetSampleRate(), 48000.0);
  EXPECT_EQ(fx->GetBlockSize(), 32);
  ProcessContext context{};
  context.state = kPlaying | kCycleActive;  // validity bits are not consulted
  context.tempo = 133.0;
  // 2^32 + 77 = 4294967373: GetSamplePosition returns a 32-bit value and keeps 77, while the
  // transport's double holds the whole number.
  context.projectTimeSamples = (int64{1} << 32) + 77;
  context.projectTimeMusic = 12.5;
  context.barPositionMusic = 12.0;
  context.cycleStartMusic = 8.0;
  context.cycleEndMusic = 16.0;
  context.timeSigNumerator = 7;
  context.timeSigDenominator = 8;
  std::vector<double> in(32, 0.5), out(32);
  // Both channels share one buffer on each side; only the context values are checked, not the
  // audio.
  double* ins[] = {in.data(), in.data()};
  double* outs[] = {out.data(), out.data()};
  AudioBusBuffers inBus{}, outBus{};
  inBus.numChannels = outBus.numChannels = 2;
  inBus.channelBuffers64 = ins;
  outBus.channelBuffers64 = outs;
  ProcessData data{};
  data.symbolicSampleSize = kSample64;
  data.numSamples = 32;
  data.numInputs = data.numOutputs = 1;
  data.inputs = &inBus;
  data.outputs = &outBus;
  data.processContext = &context;
  ASSERT_EQ(fx->process(data), kResultOk);
  EXPECT_TRUE(fx->offline);
  EXPECT_EQ(fx->samplePosition, 77);
  EXPECT_EQ(fx->tempo, 133.0);
  EXPECT_EQ(fx->numerator, 7);
  EXPECT_EQ(fx->denominator, 8);
  EXPECT_EQ(fx->transport.samplePosition, 4294967373.0);
  EXPECT_EQ(fx->transport.ppqPosition, 12.5);
  EXPECT_EQ(fx->transport.lastBarPosition, 12.0);
  EXPECT_EQ(fx->transport.cycleStart, 8.0);
  EXPECT_EQ(fx->transport.cycleEnd, 16.0);
  EXPECT_TRUE(fx->transport.transportPlaying);
  EXPECT_TRUE(fx->transport.cycleActive);
}

TEST(Vst3Binding, ParameterChangesAndStateReachTheEditor) {
  Probe fx(new ProbeEffect);
  std::vector<EditorPush> pushes;
  fx->AttachEditor(new RecordingEditorLink(&pushes));  // owned by the plug-in from here
  ASSERT_EQ(fx->initialize(nullptr), kResultOk);
  // Drops whatever initialize pushed, so only the parameter change below is counted.
  pushes.clear();
  host::ParamChanges changes;
  // Normalised 0.25 at sample offset 0; on a 0..10 range that is the plain 2.5 pushed to the
  // editor.
  changes.Add(1, {{0, 0.25}});
  ProcessData data{};
  data.symbolicSampleSize = kSample32;
  data.inputParameterChanges = &changes;
  ASSERT_EQ(fx->process(data), kResultOk);
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0], (EditorPush{1, 2.5, ParamValueForm::Plain}));

  pushes.clear();
  host::MemoryStream stream;
  ASSERT_EQ(fx->getEditorState(&stream), kResultOk);
  // Rewound so setEditorState reads the state just written from its start.
  stream.position_ = 0;
  ASSERT_EQ(fx->setEditorState(&stream), kResultOk);
  // Every parameter's plain value, after the state was applied.
  ASSERT_EQ(pushes.size(), 3u);
  EXPECT_EQ(pushes[1], (EditorPush{1, 2.5, ParamValueForm::Plain}));
}

TEST(Vst3Binding, PresetParameterSelectsAndNamesPresets) {
  Probe fx(new ProbeEffect);
  ASSERT_EQ(fx->initialize(nullptr), kResultOk);
  host::ParamChanges changes;
  // Normalised 0.5 on the preset parameter selects index 1 of the two presets.
  changes.Add(IFxVST3::kProgramSelectParamId, {{0, 0.5}});  // preset 1 of 2
  ProcessData data{};
  data.symbolicSampleSize = kSample32;
  data.inputParameterChanges = &changes;
  ASSERT_EQ(fx->process(data), kResultOk);
  EXPECT_EQ(fx->CurrentPresetIndex(), 1);
  String128 name;
  ASSERT_EQ(fx->getProgramName(IFxVST3::kProgramSelectParamId, 1, name), kResultOk);
  char narrow[128];
  NarrowText(narrow, sizeof narrow, name);
  EXPECT_STREQ(narrow, "user preset 1");
  ProgramListInfo list;
  ASSERT_EQ(fx->getProgramListInfo(0, list), kResultOk);
  EXPECT_EQ(list.programCount, 2);
}

// State loads that throw: the host gets the binding's failure answers, and
// the instance's lock is free again afterwards.
TEST(Vst3Binding, ExceptionsBecomeFailureAnswers) {
  // Throws only while armed, so the getEditorState save before arming runs the normal path.
  struct ThrowingState : ProbeEffect {
    int UnserializeState(const StateChunk& chunk, int pos) override {
      if (!armed) return ProbeEffect::UnserializeState(chunk, pos);
      // std::bad_alloc becomes kOutOfMemory and any other exception becomes kInternalError, as the
      // checks below expect.
      if (outOfMemory) throw std::bad_alloc();
      throw std::runtime_error("state");
    }
    bool armed = false;
    bool outOfMemory = false;
  };
  std::unique_ptr<ThrowingState, ProbeDeleter> fx(new ThrowingState);
  ASSERT_EQ(fx->initialize(nullptr), kResultOk);
  host::MemoryStream stream;
  ASSERT_EQ(fx->getEditorState(&stream), kResultOk);
  fx->armed = true;
  stream.position_ = 0;
  EXPECT_EQ(fx->setEditorState(&stream), kInternalError);
  fx->outOfMemory = true;
  stream.position_ = 0;
  EXPECT_EQ(fx->setEditorState(&stream), kOutOfMemory);
  // Asked from a second thread, so the answer depends on the lock not being held by the thread
  // that saw the exceptions.
  std::thread other([&] { EXPECT_EQ(fx->getParamNormalized(0), 0.0); });
  other.join();
}

}  // namespace

// The module's create function makes the probe in this test program.
IFxVST3* CreatePluginInstance(IFxVST3::HostArgument) { return new ProbeEffect; }

// The module's factory describes the probe in this test program.
const PluginIdentity& ModulePluginIdentity() { return kProbeIdentity; }
