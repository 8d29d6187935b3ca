// IFxVST in-process, with effects of other shapes than TORVA and a fake
// host: the record's shape, the host-facing operations and the requests whose
// answers depend on the effect.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/LoggingWindowEditor.h"
#include "tests/common/RecordingEditorLink.h"
#include "framework/plugbase/PackedVersion.h"
#include "framework/vst2/IFxVST.h"

namespace {
// ---- A host that records and answers (tests run on one thread) ----
struct FakeHost {
  // One host callback as it arrived; ptr is not kept, so tests can compare only opcode, index,
  // value and opt.
  struct Call {
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;
  };
  // Every callback in arrival order; tests clear it between phases when only later calls should
  // count.
  std::vector<Call> calls;
  // An empty product string leaves the host unidentified, and the effect then asks nothing further
  // about it.
  std::string product = "REAPER";
  VstIntPtr vendorVersion = 5010;
  VstIntPtr level = kVstProcessLevelRealtime;
  // Given back as the answer to audioMasterGetTime; null means the host offers no time info, and
  // the time queries then fall back to zero.
  const VstTimeInfo* time = nullptr;
  // Copy of the event from the last batch that held exactly one SysEx event; its sysexDump still
  // points at the sender's bytes.
  VstMidiSysexEvent lastSysex = {};

  // Opcodes alone, for tests that check which requests were made and in what order.
  std::vector<VstInt32> Opcodes() const {
    std::vector<VstInt32> ops;
    for (const Call& c : calls) ops.push_back(c.opcode);
    return ops;
  }
};
// The callback is a plain function with no slot for a host object, so the fixture points this at
// its own FakeHost in SetUp and clears it in TearDown.
FakeHost* g_host = nullptr;

VstIntPtr FakeHostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                           float opt) {
  // Precondition: a Vst2Binding test is running, so g_host is set.
  FakeHost& host = *g_host;
  // Recorded before answering, so opcodes that get no answer still show up in calls.
  host.calls.push_back({opcode, index, value, opt});
  switch (opcode) {
    case audioMasterGetProductString:
      // Copies into the buffer the effect passes; the answer 1 tells the effect that a name was
      // given.
      std::strcpy(static_cast<char*>(ptr), host.product.c_str());
      return 1;
    case audioMasterGetVendorVersion: return host.vendorVersion;
    case audioMasterGetCurrentProcessLevel: return host.level;
    // The pointer travels back in the integer result, since the callback's signature has no other
    // way to return it.
    case audioMasterGetTime: return reinterpret_cast<VstIntPtr>(host.time);
    case audioMasterProcessEvents: {
      const VstEvents* events = static_cast<const VstEvents*>(ptr);
      // Only a batch of exactly one SysEx event is kept; any other batch is acknowledged and
      // dropped.
      if (events->numEvents == 1 && events->events[0]->type == kVstSysExType) {
        host.lastSysex = *reinterpret_cast<const VstMidiSysexEvent*>(events->events[0]);
      }
      return 1;
    }
    // Every other request is answered 0.
    default: return 0;
  }
}

// ---- An effect of a chosen shape ----
struct Shape {
  // The default lists a mono and a stereo configuration; the record test's first case shows this
  // yields effFlagsCanMono and two channels each way.
  const char* config = "1-1 2-2";
  // The constructor gives every parameter the same 0 to 1 range, so normalized and plain values
  // coincide in these tests.
  int params = 2;
  // With 0 presets the record still reports one program, as the "no presets" case shows.
  int presets = 1;
  MidiUse midi = MidiUse::NotUsed;
  // The Instrument role makes the effect report the synth category, as the last record case
  // checks.
  PluginRole role = PluginRole::Effect;
};

// Version 1.2.3, so that the record's decimal version shows every part.
constexpr PluginIdentity kVst2ProbeIdentity = {
    "Probe",
    "Probe Product",
    "Probe Maker",
    "",
    "",
    PackVersion(1, 2, 3),
    FourCharCode("Prob"),
    FourCharCode("Makr"),
    {1, 2},
    "Fx",
};

// Small IFxVST that records which hooks the binding reaches, with its host callback wired to
// FakeHostCallback.
class ProbeEffect : public IFxVST {
 public:
  explicit ProbeEffect(const Shape& s)
      : IFxVST(&FakeHostCallback, kVst2ProbeIdentity,
               {s.config, s.params, s.presets, s.midi, StateStorage::ParameterValues, s.role}) {
    for (int i = 0; i < NumParams(); ++i) {
      // Plain range 0 to 1 with the unit "dB"; DisplayTextsDecideTextEntryAndLabels expects that
      // unit as the label of a parameter without display texts.
      GetParam(i)->SetUpNumeric("p", 0.0, 0.0, 1.0, 1.0, "dB", "", 1.0);
    }
    // Names the first preset "-"; FinishCreationNamesTheEmptyPresets expects FinishCreation to
    // name the remaining ones "Empty".
    if (NumPresets() > 0) FillDefaultPresets("-", 1);
  }
  // Note 60 gets a 100-character name, so the key-name test can see it cut to the host's field;
  // other notes get the base answer.
  bool GetMidiNoteName(int note, char* name) override {
    if (note != 60) return IFxVST::GetMidiNoteName(note, name);
    // Writes 101 bytes with the terminator, so the buffer the binding hands in must hold that
    // many.
    std::memset(name, 'k', 100);
    name[100] = '\0';
    return true;
  }
  // The base runs first, so counting leaves its behaviour intact.
  void ParamChanged(int index) override {
    IFxVST::ParamChanged(index);
    ++paramChanges;
  }
  // ActivationChanged and ResetProcessing append to the same list, which gives the order the mains
  // test compares.
  void ActivationChanged(bool active) override { hooks.push_back(active ? "on" : "off"); }
  void ResetProcessing() override { hooks.push_back("reset"); }
  // The log string is shared with LoggingWindowEditor, so the editor's entries and these hooks
  // interleave in call order.
  void EditorOpened() override { editorLog += "opened"; }
  void EditorClosed() override { editorLog += "closed"; }
  int paramChanges = 0;
  std::string editorLog;
  std::vector<std::string> hooks;
};

// Fixture that installs its FakeHost for the callback and sends requests through the record's
// dispatcher as a host would.
class Vst2Binding : public ::testing::Test {
 protected:
  void SetUp() override { g_host = &host; }
  void TearDown() override { g_host = nullptr; }
  VstIntPtr Dispatch(ProbeEffect& fx, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                     void* ptr = nullptr, float opt = 0.0f) {
    // Goes through the AEffect's function pointer rather than a member call, so the binding's
    // entry point is what gets exercised.
    return fx.Effect()->dispatcher(fx.Effect(), opcode, index, value, ptr, opt);
  }
  FakeHost host;
};

// The record expected for one shape: flags, program count, channel counts with their speaker
// arrangement types, and category.
struct RecordCase {
  const char* what;
  Shape shape;
  VstInt32 flags;
  VstInt32 programs;
  VstInt32 inputs;
  VstInt32 inputType;
  VstInt32 outputs;
  VstInt32 outputType;
  VstIntPtr category;
};

TEST_F(Vst2Binding, RecordFollowsTheEffectsShape) {
  // Every shape can do float and double replacing; only shapes with a mono configuration add
  // effFlagsCanMono.
  const VstInt32 base = effFlagsCanReplacing | effFlagsCanDoubleReplacing;
  const RecordCase cases[] = {
      {"mono and stereo",
       {},
       base | effFlagsCanMono,
       1,
       2,
       kSpeakerArrStereo,
       2,
       kSpeakerArrStereo,
       kPlugCategEffect},
      {"stereo only", {"2-2"}, base, 1, 2, kSpeakerArrStereo, 2, kSpeakerArrStereo, kPlugCategEffect},
      {"no presets",
       {"1-1", 2, 0},
       base | effFlagsCanMono,
       1,
       1,
       kSpeakerArrMono,
       1,
       kSpeakerArrMono,
       kPlugCategEffect},
      {"three presets",
       {"2-2", 2, 3},
       base,
       3,
       2,
       kSpeakerArrStereo,
       2,
       kSpeakerArrStereo,
       kPlugCategEffect},
      {"instrument without inputs",
       {"0-6", 1, 1, MidiUse::InAndOut, PluginRole::Instrument},
       base,
       1,
       0,
       kSpeakerArrEmpty,
       6,
       kSpeakerArrUserDefined,
       kPlugCategSynth},
  };
  // Each case builds its own effect, so no state carries from one shape to the next.
  for (const RecordCase& c : cases) {
    ProbeEffect fx(c.shape);
    fx.FinishCreation();
    const AEffect& e = *fx.Effect();
    EXPECT_EQ(e.flags, c.flags) << c.what;
    EXPECT_EQ(e.numPrograms, c.programs) << c.what;
    EXPECT_EQ(e.numInputs, c.inputs) << c.what;
    EXPECT_EQ(e.numOutputs, c.outputs) << c.what;
    // Version 1.2.3 appears as 10203, the same value effGetVendorVersion gives below.
    EXPECT_EQ(e.version, 10203) << c.what;
    EXPECT_EQ(e.uniqueID, 0x50726F62) << c.what;
    // object points back at the C++ instance, which is how the static entry points find it.
    EXPECT_EQ(e.object, &fx) << c.what;
    EXPECT_EQ(fx.GetPluginFormat(), PluginFormat::VST2) << c.what;
    // Hosts may send audio before any block size: one of 1024 is in place.
    EXPECT_EQ(fx.GetBlockSize(), 1024) << c.what;
    // With no host-specific adjustment applied, every pin starts connected.
    for (int i = 0; i < fx.NumInputChannels(); ++i) EXPECT_TRUE(fx.InputChannel(i)->connected);
    for (int i = 0; i < fx.NumOutputChannels(); ++i) EXPECT_TRUE(fx.OutputChannel(i)->connected);
    VstSpeakerArrangement* in = nullptr;
    VstSpeakerArrangement* out = nullptr;
    // The input arrangement's address travels in value and the output's in ptr; both are filled
    // with pointers to arrangements the effect holds.
    Dispatch(fx, effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out);
    EXPECT_EQ(in->type, c.inputType) << c.what;
    EXPECT_EQ(in->numChannels, c.inputs) << c.what;
    EXPECT_EQ(out->type, c.outputType) << c.what;
    EXPECT_EQ(out->numChannels, c.outputs) << c.what;
    EXPECT_EQ(Dispatch(fx, effGetPlugCategory), c.category) << c.what;
    EXPECT_EQ(Dispatch(fx, effGetVendorVersion), 10203) << c.what;
  }
  // Nothing here identified the host, so the effect made no callback at all.
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(Vst2Binding, FinishCreationNamesTheEmptyPresets) {
  // Three presets, of which FillDefaultPresets fills only the first.
  ProbeEffect fx(Shape{"2-2", 2, 3});
  fx.FinishCreation();
  const char* expected[] = {"-", "Empty", "Empty"};
  for (int i = 0; i < 3; ++i) {
    char name[64] = "";
    EXPECT_EQ(Dispatch(fx, effGetProgramNameIndexed, i, 0, name), 1);
    EXPECT_STREQ(name, expected[i]);
    // Even the presets named "Empty" count as initialized.
    EXPECT_TRUE(fx.GetPreset(i)->initialized);
  }
}

TEST_F(Vst2Binding, NullRecordsAreRefused) {
  // A null record and one without an object are both answered 0.
  EXPECT_EQ(IFxVST::VSTDispatcher(nullptr, effGetVstVersion, 0, 0, nullptr, 0.0f), 0);
  AEffect empty = {};
  EXPECT_EQ(IFxVST::VSTDispatcher(&empty, effGetVstVersion, 0, 0, nullptr, 0.0f), 0);
  EXPECT_EQ(IFxVST::VSTGetParameter(&empty, 0), 0.0f);
  // These entry points return nothing, so for such a record the test only needs them to return
  // without crashing.
  IFxVST::VSTSetParameter(&empty, 0, 0.5f);
  IFxVST::VSTProcessReplacing(&empty, nullptr, nullptr, 64);
  IFxVST::VSTProcessDoubleReplacing(nullptr, nullptr, nullptr, 64);
}

TEST_F(Vst2Binding, IdentifiesTheHostOnce) {
  ProbeEffect fx(Shape{});
  // The first GetHost asks for the product string and then the vendor version; the second is
  // answered from what was stored.
  EXPECT_EQ(fx.GetHost(), 1);
  // The vendor version 5010 comes back in HostVersion's packed form.
  EXPECT_EQ(fx.HostVersion(), 0x0000320Au);
  EXPECT_EQ(fx.GetHost(), 1);
  // Exactly two callbacks, so identification ran once.
  EXPECT_EQ(host.Opcodes(),
            (std::vector<VstInt32>{audioMasterGetProductString, audioMasterGetVendorVersion}));

  host.calls.clear();
  // With an empty product string the host code and version are both 0, and the vendor version is
  // never asked for.
  host.product = "";
  ProbeEffect nameless(Shape{});
  EXPECT_EQ(nameless.GetHost(), 0);
  EXPECT_EQ(nameless.HostVersion(), 0u);
  EXPECT_EQ(host.Opcodes(), (std::vector<VstInt32>{audioMasterGetProductString}));
}

// Some hosts give no buffers to input pins past the first pair; the effect
// reads its scratch buffers there.
TEST_F(Vst2Binding, PrepareForHostUnconnectsLaterInputsForSomeHosts) {
  // This product name gives host code 15, for which effOpen disconnects the inputs past the first
  // pair.
  host.product = "Forte";
  ProbeEffect fx(Shape{"4-4"});
  EXPECT_EQ(Dispatch(fx, effOpen), 0);
  EXPECT_EQ(fx.HostCode(), 15);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(fx.InputChannel(i)->connected, i < 2) << i;
    EXPECT_TRUE(fx.OutputChannel(i)->connected) << i;
  }
  // The record still announces four inputs; only the effect's own connected state changes.
  EXPECT_EQ(fx.Effect()->numInputs, 4);
  // The count of 2 matches the shape's two parameters, so effOpen reaches ParamChanged twice.
  EXPECT_EQ(fx.paramChanges, 2);
}

// Switching on and off follows the core's start-up order (reset, then on;
// off, then reset), a second switch the same way changes nothing; a new rate
// or block size resets.
TEST_F(Vst2Binding, MainsRateAndBlockSizeReachTheEffect) {
  // The cases run in order on one instance, so each expectation depends on the state the one
  // before left.
  ProbeEffect fx(Shape{});
  const struct {
    VstInt32 opcode;
    VstIntPtr value;
    float opt;
    std::vector<std::string> hooks;
  } cases[] = {
      {effMainsChanged, 1, 0.0f, {"reset", "on"}},  {effMainsChanged, 1, 0.0f, {}},
      {effMainsChanged, 0, 0.0f, {"off", "reset"}}, {effMainsChanged, 0, 0.0f, {}},
      {effSetSampleRate, 0, 48000.0f, {"reset"}},   {effSetBlockSize, 256, 0.0f, {"reset"}},
  };
  for (const auto& c : cases) {
    fx.hooks.clear();
    // The sample rate travels in opt and the block size in value; every one of these requests
    // answers 0.
    EXPECT_EQ(Dispatch(fx, c.opcode, 0, c.value, nullptr, c.opt), 0);
    EXPECT_EQ(fx.hooks, c.hooks) << c.opcode << " " << c.value;
  }
  // The last two cases leave 48000 Hz and 256 samples in place.
  EXPECT_EQ(fx.GetSampleRate(), 48000.0);
  EXPECT_EQ(fx.GetBlockSize(), 256);
}

// What the host changes reaches the controls as the record's plain value,
// whichever way it came: setParameter, a text entry, a loaded chunk. The
// host hears nothing back.
TEST_F(Vst2Binding, HostChangesReachTheEditor) {
  ProbeEffect fx(Shape{"2-2", 2, 1});
  std::vector<EditorPush> pushes;
  // The effect takes the link; pushes receives every value sent to the editor.
  fx.AttachEditor(new RecordingEditorLink(&pushes));

  // Cleared so that only pushes caused by the host changes below are counted.
  pushes.clear();
  fx.paramChanges = 0;
  // 0.5 normalized is 0.5 plain here, since every parameter spans 0 to 1.
  fx.Effect()->setParameter(fx.Effect(), 1, 0.5f);
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].index, 1);
  EXPECT_EQ(pushes[0].value, 0.5);
  EXPECT_EQ(pushes[0].form, ParamValueForm::Plain);
  EXPECT_EQ(fx.GetParam(1)->value, 0.5);
  EXPECT_EQ(fx.paramChanges, 1);

  pushes.clear();
  EXPECT_EQ(Dispatch(fx, effString2Parameter, 0, 0, const_cast<char*>("0.25")), 1);
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].index, 0);
  EXPECT_EQ(pushes[0].value, 0.25);
  EXPECT_EQ(pushes[0].form, ParamValueForm::Plain);

  void* data = nullptr;
  // Index 1 asks for the program chunk; the bytes at data are copied into chunk at once.
  const VstIntPtr size = Dispatch(fx, effGetChunk, 1, 0, &data);
  ASSERT_GT(size, 0);
  const std::vector<char> chunk(static_cast<char*>(data), static_cast<char*>(data) + size);
  // Written straight into the record without a hook, so only the chunk load can bring 0.25 back.
  fx.GetParam(0)->value = 1.0;
  pushes.clear();
  EXPECT_EQ(Dispatch(fx, effSetChunk, 1, size, const_cast<char*>(chunk.data())), 1);
  // Loading pushes once per parameter in index order: 0.25 for parameter 0, then 0.5 for parameter
  // 1.
  ASSERT_EQ(pushes.size(), 2u);
  EXPECT_EQ(pushes[0].index, 0);
  EXPECT_EQ(pushes[0].value, 0.25);
  EXPECT_EQ(pushes[0].form, ParamValueForm::Plain);
  EXPECT_EQ(pushes[1].value, 0.5);
  // None of these changes is reported back to the host as automation.
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(Vst2Binding, EditorRequestsOpenAndCloseAWindowEditorOnly) {
  ERect* rect = nullptr;
  char parent = 0;
  struct Case {
    const char* what;
    // attach: an editor is attached at all; windowed: it claims a window; opens: making the window
    // succeeds. The VstIntPtr members are the expected answers to the three requests.
    bool attach, windowed, opens;
    VstIntPtr getRect, open, close;
    const char* log;
  } cases[] = {
      {"no editor", false, false, true, 0, 0, 0, ""},
      {"editor without a window", true, false, true, 0, 0, 0, ""},
      {"window editor", true, true, true, 1, 1, 1, "open(P)openedclosedclose"},
      {"window that cannot be made", true, true, false, 1, 0, 1, "open(P)closedclose"},
  };
  // P in the expected logs stands for the parent pointer written as a decimal number.
  const std::string p = std::to_string(reinterpret_cast<uintptr_t>(&parent));
  for (const Case& c : cases) {
    ProbeEffect fx(Shape{});
    if (c.attach) fx.AttachEditor(new LoggingWindowEditor(&fx.editorLog, c.windowed, c.opens));
    // Only an editor that claims a window sets effFlagsHasEditor.
    EXPECT_EQ((fx.Effect()->flags & effFlagsHasEditor) != 0, c.windowed) << c.what;
    rect = nullptr;
    EXPECT_EQ(Dispatch(fx, effEditGetRect, 0, 0, &rect), c.getRect) << c.what;
    if (c.getRect) {
      ASSERT_NE(rect, nullptr);
      EXPECT_EQ(rect->top, 0);
      EXPECT_EQ(rect->left, 0);
      // 436 by 702 is the editor's size in these tests, with the corner at 0,0.
      EXPECT_EQ(rect->bottom, 436);
      EXPECT_EQ(rect->right, 702);
    }
    // With no pointer to fill, the request fails even for a window editor.
    EXPECT_EQ(Dispatch(fx, effEditGetRect), 0) << c.what << ": no pointer to fill";
    // When the window cannot be made, open answers 0 and EditorOpened is skipped, but close still
    // answers 1 and runs the editor's close.
    EXPECT_EQ(Dispatch(fx, effEditOpen, 0, 0, &parent), c.open) << c.what;
    EXPECT_EQ(Dispatch(fx, effEditIdle), 0) << c.what;
    EXPECT_EQ(Dispatch(fx, effEditClose), c.close) << c.what;
    std::string expected = c.log;
    const size_t at = expected.find('P');
    if (at != std::string::npos) expected.replace(at, 1, p);
    EXPECT_EQ(fx.editorLog, expected) << c.what;
  }
}

// A window editor whose opening and closing take as long as it takes another
// thread to get one block processed (at most a few seconds), as a window does
// that waits on a slow display server.
class SlowWindowEditor : public LoggingWindowEditor {
 public:
  // The second argument makes this editor always claim a window.
  explicit SlowWindowEditor(std::string* log) : LoggingWindowEditor(log, true) {}
  // The wait comes before the base opens the window, so the effect is still inside its open
  // request while the audio thread runs.
  void* OpenEditorWindow(void* parent) override {
    WaitForABlock();
    return LoggingWindowEditor::OpenEditorWindow(parent);
  }
  void CloseEditorWindow() override {
    WaitForABlock();
    LoggingWindowEditor::CloseEditorWindow();
  }
  // Audio side: waits until the window is being made, then reports.
  bool WaitForWindowWork() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return working_; });
  }
  // Wakes WaitForABlock so it sees the new count.
  void BlockProcessed() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++blocks_;
    changed_.notify_all();
  }
  // Blocks processed while an open or close waited; one of each request should make 2.
  int blocksWhileWorking = 0;

 private:
  // Marks window work as running, wakes the audio thread, then waits up to 3 seconds for one more
  // block. If processing were held up behind the editor request, the wait would time out and add
  // 0.
  void WaitForABlock() {
    std::unique_lock<std::mutex> lock(mutex_);
    working_ = true;
    const int before = blocks_;
    changed_.notify_all();
    changed_.wait_for(lock, std::chrono::seconds(3), [&] { return blocks_ > before; });
    // Only blocks counted before the wait returned are added; a block that arrives later does not
    // raise the count.
    blocksWhileWorking += blocks_ - before;
    // Cleared under the lock, so the next request's audio thread waits for new window work.
    working_ = false;
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  bool working_ = false;
  int blocks_ = 0;
};

// Audio keeps running while the host opens or closes the editor: neither
// request holds the processing lock while the window is made or destroyed.
TEST_F(Vst2Binding, BlocksAreProcessedWhileTheEditorOpensAndCloses) {
  ProbeEffect fx(Shape{"2-2", 1, 1});
  auto* editor = new SlowWindowEditor(&fx.editorLog);
  fx.AttachEditor(editor);  // owned by the plug-in from here
  // The block size must match the 32 frames processed below.
  Dispatch(fx, effSetBlockSize, 0, 32);
  AEffect* e = fx.Effect();
  // Open, then close, each with a fresh audio thread that processes one block while the editor
  // waits.
  for (VstInt32 request : {effEditOpen, effEditClose}) {
    std::thread audio([&] {
      // A timeout returns without processing, so the count would fall short of 2.
      if (!editor->WaitForWindowWork()) return;
      float in[2][32] = {};
      float out[2][32] = {};
      float* inputs[2] = {in[0], in[1]};
      float* outputs[2] = {out[0], out[1]};
      e->processReplacing(e, inputs, outputs, 32);
      editor->BlockProcessed();
    });
    int parent = 0;
    // The request returns only once the editor's wait ends, by a processed block or by the
    // timeout.
    EXPECT_EQ(Dispatch(fx, request, 0, 0, &parent), 1);
    // Joined before the next request, so each thread's block belongs to one request.
    audio.join();
  }
  EXPECT_EQ(editor->blocksWhileWorking, 2) << "one block while opening, one while closing";
  EXPECT_EQ(fx.editorLog.substr(0, 5), "open(");
}

TEST_F(Vst2Binding, ParameterEditsReachTheHost) {
  ProbeEffect fx(Shape{});
  // Begin, set and end map to three host callbacks, and the program change notice adds a display
  // update.
  fx.BeginParameterEdit(1);
  fx.SetParameterFromEditor(1, 0.75);
  fx.EndParameterEdit(1);
  fx.NotifyHostOfProgramChange();
  ASSERT_EQ(host.calls.size(), 4u);
  EXPECT_EQ(host.calls[0].opcode, audioMasterBeginEdit);
  EXPECT_EQ(host.calls[0].index, 1);
  EXPECT_EQ(host.calls[1].opcode, audioMasterAutomate);
  EXPECT_EQ(host.calls[1].index, 1);
  // The value is sent as the normalized float in opt, which equals the plain 0.75 with the 0 to 1
  // range.
  EXPECT_EQ(host.calls[1].opt, 0.75f);
  EXPECT_EQ(host.calls[2].opcode, audioMasterEndEdit);
  EXPECT_EQ(host.calls[3].opcode, audioMasterUpdateDisplay);
}

TEST_F(Vst2Binding, TimeQueries) {
  ProbeEffect fx(Shape{});
  // host.time is still null, so both queries give 0.
  EXPECT_EQ(fx.GetTempo(), 0.0);
  EXPECT_EQ(fx.GetSamplePosition(), 0);

  VstTimeInfo time = {};
  host.time = &time;
  time.tempo = 120.0;
  time.samplePos = 99.6;
  EXPECT_EQ(fx.GetTempo(), 0.0);  // tempo not flagged valid
  // The sample position needs no flag and is rounded: 99.6 gives 100.
  EXPECT_EQ(fx.GetSamplePosition(), 100);
  time.flags = kVstTempoValid;
  EXPECT_EQ(fx.GetTempo(), 120.0);
  // The time request carries the tempo flag as its value.
  EXPECT_EQ(host.calls.back().value, kVstTempoValid);
  time.samplePos = -5.0;
  // Negative positions clamp to 0, and 1e12 clamps to INT32_MAX.
  EXPECT_EQ(fx.GetSamplePosition(), 0);
  time.samplePos = 1e12;
  EXPECT_EQ(fx.GetSamplePosition(), INT32_MAX);

  // Both start at -1, to show the call writes 0 to each when the signature is not flagged valid.
  int numerator = -1;
  int denominator = -1;
  fx.GetTimeSignature(&numerator, &denominator);
  EXPECT_EQ(numerator, 0);
  EXPECT_EQ(denominator, 0);
  time.flags = kVstTimeSigValid;
  time.timeSigNumerator = 7;
  time.timeSigDenominator = 8;
  fx.GetTimeSignature(&numerator, &denominator);
  EXPECT_EQ(numerator, 7);
  EXPECT_EQ(denominator, 8);
}

TEST_F(Vst2Binding, TransportTakesOnlyValidMembers) {
  ProbeEffect fx(Shape{});
  VstTimeInfo time = {};
  host.time = &time;
  ITransportInfo info;
  // Seeded values show which members a call leaves untouched.
  info.tempo = 99.0;
  info.samplePosition = -1.0;
  fx.GetTransportInfo(&info);  // no flag of the five: nothing written
  EXPECT_EQ(info.samplePosition, -1.0);
  EXPECT_EQ(host.calls.back().value, 0x3E00);

  // The tempo is flagged valid but 0, so the seeded 99 stays; ppq and sample position are copied.
  time.flags = kVstTempoValid | kVstPpqPosValid | kVstTransportPlaying;
  time.tempo = 0.0;
  time.ppqPos = 16.5;
  time.samplePos = 4410.0;
  fx.GetTransportInfo(&info);
  EXPECT_EQ(info.tempo, 99.0);  // a tempo of 0 is not taken
  EXPECT_EQ(info.ppqPosition, 16.5);
  EXPECT_EQ(info.samplePosition, 4410.0);
  EXPECT_TRUE(info.transportPlaying);
  EXPECT_FALSE(info.cycleActive);

  // The play and cycle states follow the flags of each call: playing turns false here because its
  // flag is gone.
  time.flags = kVstCyclePosValid | kVstBarsValid | kVstTimeSigValid | kVstTransportCycleActive;
  time.cycleStartPos = 4.0;
  time.cycleEndPos = 8.0;
  time.barStartPos = 12.0;
  time.timeSigNumerator = 0;
  time.timeSigDenominator = 4;
  info.numerator = 3;
  fx.GetTransportInfo(&info);
  EXPECT_EQ(info.cycleStart, 4.0);
  EXPECT_EQ(info.cycleEnd, 8.0);
  EXPECT_EQ(info.lastBarPosition, 12.0);
  EXPECT_EQ(info.numerator, 3);  // a numerator of 0 is not taken
  EXPECT_TRUE(info.cycleActive);
  EXPECT_FALSE(info.transportPlaying);
}

TEST_F(Vst2Binding, OfflineLatencyAndSysEx) {
  ProbeEffect fx(Shape{});
  EXPECT_FALSE(fx.IsOfflineRendering());
  host.level = kVstProcessLevelOffline;
  EXPECT_TRUE(fx.IsOfflineRendering());

  // The latency goes into the record's initialDelay, where the host reads it.
  fx.SetLatency(128);
  EXPECT_EQ(fx.Effect()->initialDelay, 128);
  EXPECT_EQ(fx.GetLatency(), 128);

  const uint8_t dump[] = {0xF0, 0x01, 0xF7};
  ISysExMessage sysex;
  sysex.offset = 9;
  sysex.size = 3;
  sysex.data = dump;
  // The message offset becomes deltaFrames and the dump is handed on by pointer, not copied.
  EXPECT_TRUE(fx.SendSysExMessage(sysex));
  EXPECT_EQ(host.lastSysex.type, kVstSysExType);
  EXPECT_EQ(host.lastSysex.byteSize, 48);
  EXPECT_EQ(host.lastSysex.deltaFrames, 9);
  EXPECT_EQ(host.lastSysex.dumpBytes, 3);
  EXPECT_EQ(static_cast<const void*>(host.lastSysex.sysexDump), static_cast<const void*>(dump));
}

TEST_F(Vst2Binding, MidiEffectsAskForMidiAndSayTheyCan) {
  ProbeEffect fx(Shape{"2-2", 1, 1, MidiUse::InAndOut});
  Dispatch(fx, effSetBlockSize, 0, 32);
  float in[2][32] = {};
  float out[2][32] = {};
  float* inputs[2] = {in[0], in[1]};
  float* outputs[2] = {out[0], out[1]};
  // The first processed block asks the host for MIDI; that is the only callback made.
  fx.Effect()->processReplacing(fx.Effect(), inputs, outputs, 32);
  EXPECT_EQ(host.Opcodes(), (std::vector<VstInt32>{audioMasterWantMidi}));
  for (const char* text :
       {"sendVstEvents", "sendVstMidiEvent", "receiveVstEvents", "receiveVstMidiEvent"}) {
    EXPECT_EQ(Dispatch(fx, effCanDo, 0, 0, const_cast<char*>(text)), 1) << text;
  }
}

// The effect's note name is longer than the host's 64-byte field.
TEST_F(Vst2Binding, MidiKeyNamesFitTheHostsField) {
  ProbeEffect fx(Shape{});
  MidiKeyName key = {};
  key.thisKeyNumber = 60;
  // The 100-character name arrives cut to 63 characters plus the terminator.
  EXPECT_EQ(Dispatch(fx, effGetMidiKeyName, 0, 0, &key), 1);
  EXPECT_EQ(std::string(key.keyName), std::string(63, 'k'));
  key.thisKeyNumber = 61;
  // Note 61 falls to the base, which gives no name: 0 and an empty keyName.
  EXPECT_EQ(Dispatch(fx, effGetMidiKeyName, 0, 0, &key), 0);
  EXPECT_STREQ(key.keyName, "");
  EXPECT_EQ(Dispatch(fx, effGetMidiKeyName), 0);
}

TEST_F(Vst2Binding, DisplayTextsDecideTextEntryAndLabels) {
  ProbeEffect fx(Shape{});
  // Parameter 0 gets texts for 0 and 1; the cases run in order, so a refused entry leaves the
  // previous display.
  IParamRecord* param = fx.GetParam(0);
  param->AddDisplayText(0, "Off");
  param->AddDisplayText(1, "On");
  char text[64] = "";
  const struct {
    const char* entry;
    VstIntPtr result;
    const char* display;
    const char* label;
  } cases[] = {
      {"On", 1, "On", ""},
      {"Maybe", 0, "On", ""},
      {"1", 1, "On", ""},
      {"Off", 1, "Off", ""},
  };
  // Entries matching a display text are taken; "1" is read as a number and lands on the value
  // shown as On; "Maybe" matches nothing and is refused. A parameter with display texts shows an
  // empty label.
  for (const auto& c : cases) {
    EXPECT_EQ(Dispatch(fx, effString2Parameter, 0, 0, const_cast<char*>(c.entry)), c.result)
        << c.entry;
    Dispatch(fx, effGetParamDisplay, 0, 0, text);
    EXPECT_STREQ(text, c.display) << c.entry;
    Dispatch(fx, effGetParamLabel, 0, 0, text);
    EXPECT_STREQ(text, c.label) << c.entry;
  }
  // A parameter without display texts shows its unit.
  Dispatch(fx, effGetParamLabel, 1, 0, text);
  EXPECT_STREQ(text, "dB");
}
}  // namespace

namespace {
// Every hook a host call reaches throws: nothing may unwind into the host,
// and the instance stays usable (its lock released) after each call.
class ThrowingEffect : public ProbeEffect {
 public:
  // The default shape has two parameters, so effOpen reaches the throwing ParamChanged.
  ThrowingEffect() : ProbeEffect(Shape{}) {}
  void ParamChanged(int) override { throw std::runtime_error("hook"); }
  // Every processing entry point below ends in this throw.
  void ProcessBlock(double**, double**, int) override { throw std::bad_alloc(); }
};

TEST_F(Vst2Binding, NoExceptionReachesTheHost) {
  ThrowingEffect fx;
  AEffect* e = fx.Effect();
  std::vector<float> a(16, 0.5f), b(16, 0.0f);
  float* in[] = {a.data(), a.data()};
  float* out[] = {b.data(), b.data()};
  std::vector<double> c(16, 0.5), d(16, 0.0);
  double* din[] = {c.data(), c.data()};
  double* dout[] = {d.data(), d.data()};
  // effOpen still answers 0 although ParamChanged threw during it.
  EXPECT_EQ(Dispatch(fx, effOpen), 0);
  // The value is kept despite the throwing hook; the other thread reads 1.0 back.
  EXPECT_NO_THROW(e->setParameter(e, 0, 1.0f));
  EXPECT_NO_THROW(e->processReplacing(e, in, out, 16));
  EXPECT_NO_THROW(e->process(e, in, out, 16));
  EXPECT_NO_THROW(e->processDoubleReplacing(e, din, dout, 16));
  // The calls above left the lock free: another thread can take it.
  std::thread other([&] { EXPECT_EQ(e->getParameter(e, 0), 1.0f); });
  other.join();
  // The dispatcher still answers after all the failures.
  EXPECT_EQ(Dispatch(fx, effGetProgram), 0);
}
}  // namespace
