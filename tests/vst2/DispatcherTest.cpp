// Dispatcher requests sent through the module's record, as a host sends them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/common/EditorWindowPlatform.h"
#include "tests/common/vst2/HostedEffect.h"

namespace {
// What a buffer reads as when nothing was written into it; strings are compared against it when a
// request must not write.
const std::string kUntouched(256, kUnwritten);

// Each test gets an effect already started at 44100 Hz with 512-sample blocks.
class Vst2Dispatcher : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(fx.effect, nullptr);
    fx.Start(44100.0f, 512);
  }
  // Five parameters, the count the Texts cases show for this effect.
  std::vector<float> Parameters() {
    std::vector<float> values;
    for (int i = 0; i < 5; ++i) values.push_back(fx.GetParameter(i));
    return values;
  }
  HostedEffect fx;
};

// One block of the same noise through the effect's float path.
std::vector<float> Block(HostedEffect& fx) {
  std::vector<float> in[2], out[2];
  for (int ch = 0; ch < 2; ++ch) {
    for (int f = 0; f < 512; ++f) {
      // Fixed per frame and channel, so two instances fed by Block get identical input.
      uint32_t x = static_cast<uint32_t>(f * 2 + ch) * 2654435761u;
      // The top 24 bits divided by 2^24 lie in 0 to 1; subtracting 0.5 centres them on zero.
      in[ch].push_back(static_cast<float>(x >> 8) / 16777216.0f - 0.5f);
    }
    out[ch].assign(512, 0.0f);
  }
  float* ins[2] = {in[0].data(), in[1].data()};
  float* outs[2] = {out[0].data(), out[1].data()};
  fx.effect->processReplacing(fx.effect, ins, outs, 512);
  // Both channels joined, left first, 1024 samples, so one comparison covers the whole block.
  out[0].insert(out[0].end(), out[1].begin(), out[1].end());
  return out[0];
}

// What the dispatcher says about the effect agrees with the record the host
// already holds: the vendor version is the record's, an effect with inputs
// and no synth flag is in the effect category, and every parameter the
// record counts can be automated.
TEST_F(Vst2Dispatcher, AnswersAgreeWithTheRecord) {
  const AEffect& e = *fx.effect;
  EXPECT_EQ(fx.Dispatch(effGetVendorVersion), e.version);
  EXPECT_GT(e.numInputs, 0);
  EXPECT_EQ(e.flags & effFlagsIsSynth, 0);
  EXPECT_EQ(fx.Dispatch(effGetPlugCategory), kPlugCategEffect);
  EXPECT_EQ(fx.Dispatch(effGetVstVersion), kVstVersion);
  EXPECT_EQ(fx.Dispatch(effIdentify), kVstIdentifyCode);
  EXPECT_EQ(fx.Dispatch(effGetProgram), 0) << "the one program of a fresh instance";
  for (VstInt32 i = 0; i < e.numParams; ++i) {
    EXPECT_EQ(fx.Dispatch(effCanBeAutomated, i), 1) << i;
  }
}

// A request the effect has no use for, with the index and value it is sent with.
struct UnusedRequest {
  const char* what;
  VstInt32 opcode;
  VstInt32 index;
  VstIntPtr value;
};

// Requests the effect has no use for are answered 0 and change nothing a
// host can observe: afterwards the parameters, the program and the sound of
// the next block are those of a twin instance that never got them. (Bypass
// answered 0 tells the host to bypass the effect itself; nothing may bypass
// inside.)
TEST_F(Vst2Dispatcher, UnusedRequestsAnswerZeroAndChangeNothing) {
  const UnusedRequest requests[] = {
      {"tail size", effGetTailSize, 0, 0},
      {"bypass by value", effSetBypass, 0, 1},
      {"bypass by index", effSetBypass, 1, 0},
      {"editor open without a parent window", effEditOpen, 0, 0},
      {"editor idle", effEditIdle, 0, 0},
      {"idle", effIdle, 0, 0},
      {"vu", effGetVu, 0, 0},
      {"program categories", effGetNumProgramCategories, 0, 0},
      {"connect input", effConnectInput, 0, 1},
      {"start process", effStartProcess, 0, 0},
      {"stop process", effStopProcess, 0, 0},
      {"shell", effShellGetNextPlugin, 0, 0},
      {"begin load bank", effBeginLoadBank, 0, 0},
      {"unknown opcode", 200, 0, 0},
      {"negative opcode", -1, 0, 0},
  };
  // Built and started like fx, so any difference afterwards comes from the requests alone.
  HostedEffect twin;
  ASSERT_NE(twin.effect, nullptr);
  twin.Start(44100.0f, 512);
  // The same parameter changes on both, so the compared state is not just the fresh default.
  for (HostedEffect* e : {&fx, &twin}) {
    e->SetParameter(0, 0.3f);
    e->SetParameter(2, 0.8f);
  }
  for (const UnusedRequest& r : requests) {
    EXPECT_EQ(fx.Dispatch(r.opcode, r.index, r.value), 0) << r.what;
  }
  std::vector<float> twinValues;
  for (int i = 0; i < 5; ++i) twinValues.push_back(twin.GetParameter(i));
  EXPECT_EQ(Parameters(), twinValues);
  EXPECT_EQ(fx.Dispatch(effGetProgram), twin.Dispatch(effGetProgram));
  // Four blocks compared exactly, so state that shows only after the first block is caught too.
  for (int block = 0; block < 4; ++block) {
    ASSERT_EQ(Block(fx), Block(twin)) << "block " << block;
  }
}

// An editor that can open in the host's window is announced with its
// rectangle (top, left, bottom, right); opening it is tested in tests/x11
// and tests/editorwin.
// One that cannot is not announced at all.
TEST_F(Vst2Dispatcher, AnnouncesTheEditorOnlyWhenItCanOpenAWindow) {
  // Whether the modules announce an editor depends on the platform the tests are built for.
  if (!kModulesAnnounceEditor) {
    ERect* rect = nullptr;
    // Not announced: no rectangle, no flag, and close answers 0.
    EXPECT_EQ(fx.Dispatch(effEditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(rect, nullptr);
    EXPECT_EQ(fx.effect->flags & effFlagsHasEditor, 0);
    EXPECT_EQ(fx.Dispatch(effEditClose), 0);
    return;
  }
  EXPECT_EQ(fx.effect->flags & effFlagsHasEditor, effFlagsHasEditor);
  EXPECT_EQ(fx.Dispatch(effEditGetRect), 0) << "no pointer to store the rectangle at";
  ERect* rect = nullptr;
  // rect is set to a rectangle the effect holds.
  ASSERT_EQ(fx.Dispatch(effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  // Closing an editor that is not open is harmless and answered as done.
  EXPECT_EQ(fx.Dispatch(effEditClose), 1);
  EXPECT_EQ(rect->top, 0);
  EXPECT_EQ(rect->left, 0);
  // The same 436 by 702 size the binding tests expect.
  EXPECT_EQ(rect->bottom, 436);
  EXPECT_EQ(rect->right, 702);
}

// One text request, with its answer and the text expected in the buffer afterwards.
struct TextCase {
  VstInt32 opcode;
  VstInt32 index;
  const char* text;  // null: the buffer stays untouched
  VstIntPtr result;
};

TEST_F(Vst2Dispatcher, Texts) {
  // Indices 5 and -1 lie outside the five parameters and leave the buffer untouched; the indexed
  // name of the missing program 1 writes an empty string and answers 0.
  const TextCase cases[] = {
      {effGetEffectName, 0, "TORVA", 1},
      {effGetVendorString, 0, "FennickAudioLab", 1},
      {effGetProductString, 0, "", 1},
      {effGetParamName, 0, "Mic Placement", 0},
      {effGetParamName, 1, "Cabinet Size", 0},
      {effGetParamName, 2, "Character", 0},
      {effGetParamName, 3, "Output", 0},
      {effGetParamName, 4, "Bypass", 0},
      {effGetParamName, 5, nullptr, 0},
      {effGetParamName, -1, nullptr, 0},
      {effGetParamDisplay, 0, "0.0", 0},
      {effGetParamDisplay, 1, "5.0", 0},
      {effGetParamDisplay, 3, "5.0", 0},
      {effGetParamDisplay, 4, "1", 0},
      {effGetParamDisplay, 5, nullptr, 0},
      {effGetParamLabel, 0, "", 0},
      {effGetParamLabel, 4, "", 0},
      {effGetParamLabel, 5, nullptr, 0},
      {effGetProgramName, 0, "-", 0},
      {effGetProgramNameIndexed, 0, "-", 1},
      {effGetProgramNameIndexed, 1, "", 0},
      {effGetProgramNameIndexed, -1, "", 0},
  };
  for (const TextCase& c : cases) {
    char buffer[256];
    // Filled first, so a request that writes nothing is told apart from one that writes an empty
    // string.
    std::memset(buffer, kUnwritten, sizeof buffer);
    const VstIntPtr result = fx.Dispatch(c.opcode, c.index, 0, buffer);
    EXPECT_EQ(result, c.result) << c.opcode << " " << c.index;
    // strnlen keeps the read inside the buffer when no terminator was written.
    const std::string got(buffer, strnlen(buffer, sizeof buffer));
    EXPECT_EQ(got, c.text ? std::string(c.text) : kUntouched) << c.opcode << " " << c.index;
  }
  // Without a buffer nothing is written and the requests that report it fail.
  EXPECT_EQ(fx.Dispatch(effGetEffectName), 0);
  EXPECT_EQ(fx.Dispatch(effGetVendorString), 0);
  EXPECT_EQ(fx.Dispatch(effGetProductString), 0);
  EXPECT_EQ(fx.Dispatch(effGetProgramNameIndexed), 0);
}

// Texts never run past the published limit plus the terminator: 24 characters
// for program names, 8 for value texts.
TEST_F(Vst2Dispatcher, TextsAreCutAtThePublishedLimits) {
  const std::string longName(100, 'n');
  fx.Dispatch(effSetProgramName, 0, 0, const_cast<char*>(longName.c_str()));
  char buffer[256];
  std::memset(buffer, kUnwritten, sizeof buffer);
  fx.Dispatch(effGetProgramName, 0, 0, buffer);
  // 24 characters with the terminator at 24, so byte 25 stays unwritten.
  EXPECT_EQ(std::string(buffer), std::string(24, 'n'));
  EXPECT_EQ(buffer[25], kUnwritten);
  std::memset(buffer, kUnwritten, sizeof buffer);
  fx.Dispatch(effGetProgramNameIndexed, 0, 0, buffer);
  EXPECT_EQ(std::string(buffer), std::string(24, 'n'));

  // A normalized value far outside 0..1 formats as a long number.
  std::memset(buffer, kUnwritten, sizeof buffer);
  // Vendor-specific display request: parameter 2 in value and normalized value 1e30 in opt.
  EXPECT_EQ(fx.Dispatch(effVendorSpecific, effGetParamDisplay, 2, buffer, 1e30f), 0xBEEF);
  // Cut to 8 characters, with the terminator at 8 and byte 9 untouched.
  EXPECT_EQ(strnlen(buffer, sizeof buffer), 8u);
  EXPECT_EQ(buffer[9], kUnwritten);
}

TEST_F(Vst2Dispatcher, CanDo) {
  // Names are compared exactly, so the lower-case spelling is refused; this effect claims none of
  // the MIDI abilities.
  const std::pair<const char*, VstIntPtr> cases[] = {
      {"receiveVstTimeInfo", 1},
      {"hasCockosExtensions", 0xBEEF0000},
      {"hasCockosViewAsConfig", 0xBEEF0000},
      {"bypass", 0},
      {"receiveVstEvents", 0},
      {"receiveVstMidiEvent", 0},
      {"sendVstEvents", 0},
      {"sendVstMidiEvent", 0},
      {"receivevsttimeinfo", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fx.Dispatch(effCanDo, 0, 0, const_cast<char*>(c.first)), c.second) << c.first;
  }
  EXPECT_EQ(fx.Dispatch(effCanDo), 0);
}

// index carries the vendor request, value the parameter index, opt the normalized value to format.
struct VendorCase {
  VstInt32 index;
  VstIntPtr value;
  float opt;
  bool withBuffer;
  VstIntPtr result;
  const char* text;  // null: untouched
};

TEST_F(Vst2Dispatcher, VendorSpecific) {
  // Parameter 0 shows 0.123 as 1.2, as 0.5 shows as 5.0; parameter 4 shows 0 below the halfway
  // point.
  const VendorCase cases[] = {
      {effGetParamDisplay, 1, 0.5f, true, 0xBEEF, "5.0"},
      {effGetParamDisplay, 0, 0.123f, true, 0xBEEF, "1.2"},
      {effGetParamDisplay, 4, 0.4f, true, 0xBEEF, "0"},
      {effGetParamDisplay, 5, 0.5f, true, 0xBEEF, nullptr},
      {effGetParamDisplay, -1, 0.5f, true, 0xBEEF, nullptr},
      // A 64-bit value whose low half is a valid index is still invalid.
      {effGetParamDisplay, (VstIntPtr(1) << 32) + 1, 0.5f, true, 0xBEEF, nullptr},
      {effGetParamDisplay, 1, 0.5f, false, 0, nullptr},
      {effGetParamName, 4, 0.0f, false, 0xBEEF, nullptr},
      {effGetParamName, 0, 0.0f, false, 0, nullptr},
      {effGetParamName, 5, 0.0f, false, 0, nullptr},
      {effGetParamName, (VstIntPtr(1) << 32) + 4, 0.0f, false, 0, nullptr},
      {9, 1, 0.5f, true, 0, nullptr},
  };
  for (const VendorCase& c : cases) {
    char buffer[256];
    std::memset(buffer, kUnwritten, sizeof buffer);
    const VstIntPtr result =
        fx.Dispatch(effVendorSpecific, c.index, c.value, c.withBuffer ? buffer : nullptr, c.opt);
    EXPECT_EQ(result, c.result) << c.index << " " << c.value;
    const std::string got(buffer, strnlen(buffer, sizeof buffer));
    EXPECT_EQ(got, c.text ? std::string(c.text) : kUntouched) << c.index << " " << c.value;
  }
}

struct PinCase {
  VstInt32 opcode;
  VstInt32 index;
  VstIntPtr result;
  const char* label;
  VstInt32 flags;
};

// Only label and flags are written: hosts may allocate just the first 80 bytes.
TEST_F(Vst2Dispatcher, PinProperties) {
  const PinCase cases[] = {
      {effGetInputProperties, 0, 1, "Input 1", 3},   {effGetInputProperties, 1, 1, "Input 2", 1},
      {effGetInputProperties, 2, 0, nullptr, 0},     {effGetInputProperties, -1, 0, nullptr, 0},
      {effGetOutputProperties, 0, 1, "Output 1", 3}, {effGetOutputProperties, 1, 1, "Output 2", 1},
      {effGetOutputProperties, 2, 0, nullptr, 0},
  };
  for (const PinCase& c : cases) {
    // Filled with 0x7f, so any byte the request writes shows up.
    unsigned char raw[sizeof(VstPinProperties)];
    std::memset(raw, 0x7f, sizeof raw);
    VstPinProperties* pin = reinterpret_cast<VstPinProperties*>(raw);
    EXPECT_EQ(fx.Dispatch(c.opcode, c.index, 0, pin), c.result) << c.opcode << " " << c.index;
    // From byte 68 on, past the 64-byte label and the 4-byte flags, nothing may be written.
    for (size_t i = 68; i < sizeof raw; ++i) ASSERT_EQ(raw[i], 0x7f) << "byte " << i;
    // A refused pin leaves even its first byte alone.
    if (!c.label) {
      EXPECT_EQ(raw[0], 0x7f);
      continue;
    }
    EXPECT_STREQ(pin->label, c.label);
    // The first pin of each pair has flags 3, the second 1.
    EXPECT_EQ(pin->flags, c.flags);
  }
  EXPECT_EQ(fx.Dispatch(effGetInputProperties, 0, 0, nullptr), 0);
}

TEST_F(Vst2Dispatcher, SpeakerArrangementsAnswered) {
  VstSpeakerArrangement* in = nullptr;
  VstSpeakerArrangement* out = nullptr;
  // The input pointer's address travels in value and the output's in ptr.
  EXPECT_EQ(fx.Dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out), 1);
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(in->type, kSpeakerArrStereo);
  EXPECT_EQ(in->numChannels, 2);
  EXPECT_EQ(out->type, kSpeakerArrStereo);
  EXPECT_EQ(out->numChannels, 2);
  // Answered 1 even with no pointers to fill.
  EXPECT_EQ(fx.Dispatch(effGetSpeakerArrangement), 1);
  // Setting an arrangement always succeeds and leaves the answered ones alone.
  VstSpeakerArrangement mono = {};
  mono.type = kSpeakerArrMono;
  mono.numChannels = 1;
  // Setting mono is answered 1, but the arrangement given out earlier still says two channels.
  EXPECT_EQ(fx.Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&mono), &mono), 1);
  EXPECT_EQ(in->numChannels, 2);
  EXPECT_EQ(fx.Dispatch(effSetSpeakerArrangement), 1);
}

TEST_F(Vst2Dispatcher, ProgramsKeepTheLiveState) {
  // 0.2 normalized on parameter 1 shows as 2.0.
  fx.SetParameter(1, 0.2f);
  // Selecting the current program answers 0 and keeps the live value rather than reloading.
  EXPECT_EQ(fx.Dispatch(effSetProgram, 0, 0), 0);
  EXPECT_EQ(fx.Dispatch(effGetProgram), 0);
  EXPECT_EQ(fx.Text(effGetParamDisplay, 1), "2.0");
  fx.Dispatch(effSetProgramName, 0, 0, const_cast<char*>("Clean"));
  EXPECT_EQ(fx.Text(effGetProgramName), "Clean");
  // A program outside the list changes nothing.
  EXPECT_EQ(fx.Dispatch(effSetProgram, 0, 3), 0);
  // 1<<32 cut to 32 bits would be 0; it is answered like the out-of-range 3.
  EXPECT_EQ(fx.Dispatch(effSetProgram, 0, VstIntPtr(1) << 32), 0);
  EXPECT_EQ(fx.Dispatch(effGetProgram), 0);
  EXPECT_EQ(fx.Text(effGetProgramName), "Clean");
}

// Copies the effect's chunk into a vector, empty when the request fails or gives no data.
std::vector<unsigned char> GetChunkBytes(HostedEffect& fx, VstInt32 index) {
  void* data = nullptr;
  const VstIntPtr size = fx.Dispatch(effGetChunk, index, 0, &data);
  if (size <= 0 || !data) return {};
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  return std::vector<unsigned char>(bytes, bytes + size);
}

// n doubles from byte offset at; zeros when the bytes are too short, so a short chunk fails the
// comparison instead of being read past its end.
std::vector<double> DoublesAt(const std::vector<unsigned char>& bytes, size_t at, int n) {
  std::vector<double> values(n);
  if (bytes.size() >= at + 8 * n) std::memcpy(values.data(), bytes.data() + at, 8 * n);
  return values;
}

TEST_F(Vst2Dispatcher, ProgramAndBankChunksOfAFreshInstance) {
  const std::vector<unsigned char> program = GetChunkBytes(fx, 1);
  // 48 bytes: an 8-byte header and five 8-byte values.
  ASSERT_EQ(program.size(), 48u);
  const std::vector<unsigned char> header = {0x74, 0x66, 0x66, 0x70, 0x00, 0x00, 0x01, 0x00};
  EXPECT_EQ(std::vector<unsigned char>(program.begin(), program.begin() + 8), header);
  // Plain values of a fresh instance, matching its value texts 0.0, 5.0, 5.0, 5.0 and 1.
  EXPECT_EQ(DoublesAt(program, 8, 5), (std::vector<double>{0, 5, 5, 5, 1}));

  const std::vector<unsigned char> bank = GetChunkBytes(fx, 0);
  // 54 bytes: the same header, a 4-byte name length of 1, the one-character name, one more byte,
  // then the five values.
  ASSERT_EQ(bank.size(), 54u);
  EXPECT_EQ(std::vector<unsigned char>(bank.begin(), bank.begin() + 8), header);
  const std::vector<unsigned char> record = {0x01, 0x00, 0x00, 0x00, '-', 0x01};
  EXPECT_EQ(std::vector<unsigned char>(bank.begin() + 8, bank.begin() + 14), record);
  EXPECT_EQ(DoublesAt(bank, 14, 5), (std::vector<double>{0, 5, 5, 5, 1}));
  // With no place to store the pointer, 0.
  EXPECT_EQ(fx.Dispatch(effGetChunk, 1, 0, nullptr), 0);
}

TEST_F(Vst2Dispatcher, ChunksRoundTripIntoAnotherInstance) {
  // The bank chunk (0) and the program chunk (1) are each carried over.
  for (VstInt32 index : {0, 1}) {
    HostedEffect source;
    source.Start(44100.0f, 512);
    source.SetParameter(0, 0.3f);
    source.SetParameter(2, 0.9f);
    source.SetParameter(4, 0.0f);
    std::vector<unsigned char> chunk = GetChunkBytes(source, index);
    ASSERT_FALSE(chunk.empty());
    HostedEffect target;
    target.Start(44100.0f, 512);
    EXPECT_EQ(
        target.Dispatch(effSetChunk, index, static_cast<VstIntPtr>(chunk.size()), chunk.data()), 1)
        << index;
    // A host may also hand the module's own chunk bytes straight back.
    void* own = nullptr;
    // After loading, the target produces a chunk of the same size.
    const VstIntPtr ownSize = target.Dispatch(effGetChunk, index, 0, &own);
    ASSERT_EQ(ownSize, static_cast<VstIntPtr>(chunk.size())) << index;
    // Loading from the effect's own buffer succeeds as well.
    EXPECT_EQ(target.Dispatch(effSetChunk, index, ownSize, own), 1) << index;
    EXPECT_EQ(GetChunkBytes(target, index), chunk) << index;
    // Values compared through their texts, parameter by parameter.
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(target.Text(effGetParamDisplay, i), source.Text(effGetParamDisplay, i))
          << index << " " << i;
    }
  }
}

struct RefusedChunk {
  const char* what;
  VstInt32 index;
  VstIntPtr bytes;
  bool withData;
};

// A byte count that cannot be a chunk is refused before anything changes.
TEST_F(Vst2Dispatcher, RefusesImpossibleChunkSizes) {
  // The chunk holds 0.7 while 0.1 is live, so a wrongly accepted chunk would show in the
  // parameters.
  fx.SetParameter(0, 0.7f);
  std::vector<unsigned char> data = GetChunkBytes(fx, 1);
  fx.SetParameter(0, 0.1f);
  const std::vector<float> before = Parameters();
  // The limit is 16 MiB; one byte more is refused.
  const RefusedChunk cases[] = {
      {"negative program", 1, -1, true},
      {"negative bank", 0, -48, true},
      {"empty", 1, 0, true},
      {"above the limit", 1, (VstIntPtr(16) << 20) + 1, true},
      {"absurd", 0, std::numeric_limits<VstIntPtr>::max(), true},
      {"no data", 1, 48, false},
  };
  for (const RefusedChunk& c : cases) {
    EXPECT_EQ(fx.Dispatch(effSetChunk, c.index, c.bytes, c.withData ? data.data() : nullptr), 0)
        << c.what;
    // Each refusal leaves the parameters as they were.
    EXPECT_EQ(Parameters(), before) << c.what;
  }
}

TEST_F(Vst2Dispatcher, ShortAndHeaderlessChunks) {
  // Four bytes of magic: nothing can be read, the request fails.
  const unsigned char magic[] = {0x74, 0x66, 0x66, 0x70};
  const std::vector<float> before = Parameters();
  // Four bytes do not complete the header, so the request fails.
  EXPECT_EQ(fx.Dispatch(effSetChunk, 1, 4, const_cast<unsigned char*>(magic)), 0);
  EXPECT_EQ(Parameters(), before);

  // A bank without the header is read as one state from its first byte.
  const double state[5] = {2.0, 3.0, 4.0, 6.0, 0.0};
  // 40 bytes, five plain values read from offset 0.
  EXPECT_EQ(fx.Dispatch(effSetChunk, 0, sizeof state, const_cast<double*>(state)), 1);
  EXPECT_EQ(fx.Text(effGetParamDisplay, 0), "2.0");
  EXPECT_EQ(fx.Text(effGetParamDisplay, 3), "6.0");
  EXPECT_EQ(fx.Text(effGetParamDisplay, 4), "0");

  // A bank whose name length runs past the end cannot be read.
  std::vector<unsigned char> bank = GetChunkBytes(fx, 0);
  ASSERT_GE(bank.size(), 12u);
  const int32_t hugeLength = 1000;
  std::memcpy(bank.data() + 8, &hugeLength, 4);
  EXPECT_EQ(fx.Dispatch(effSetChunk, 0, static_cast<VstIntPtr>(bank.size()), bank.data()), 0);
}

struct TextToValue {
  VstInt32 index;
  const char* text;
  VstIntPtr result;
  const char* display;  // the parameter's value text afterwards
};

TEST_F(Vst2Dispatcher, StringToParameter) {
  // Parameter 2 spans 0 to 10 in plain values, so 12 clamps to 10.0; -3 on parameter 0 clamps to
  // 0.0.
  const TextToValue cases[] = {
      {2, "12", 1, "10.0"},
      {2, "2.5", 1, "2.5"},
      {0, "-3", 1, "0.0"},
      {4, "0", 1, "0"},
      // Read as a NaN or as no number at all, by the C library: either way
      // nothing reaches the parameter.
      {2, "nan", 0, "2.5"},
      {2, "abc", 0, "2.5"},
      {2, "1e999", 0, "2.5"},
      {2, " 7.5 ", 1, "7.5"},
      {2, "7.5x", 0, "7.5"},
      {1, nullptr, 1, "5.0"},
      {5, "1", 0, nullptr},
      {-1, nullptr, 0, nullptr},
  };
  // Cases run in order on one instance: refused entries leave the previous display; blanks around
  // a number are accepted, trailing characters are not.
  for (const TextToValue& c : cases) {
    // A valid index without text is answered 1 and leaves the value at 5.0.
    EXPECT_EQ(fx.Dispatch(effString2Parameter, c.index, 0, const_cast<char*>(c.text)), c.result)
        << c.index << " " << (c.text ? c.text : "(none)");
    if (c.display) {
      EXPECT_EQ(fx.Text(effGetParamDisplay, c.index), c.display) << c.index;
    }
  }
  // A text entry is not reported back to the host as automation.
  EXPECT_EQ(fx.host.Count(audioMasterAutomate), 0);
}

TEST_F(Vst2Dispatcher, IdentifiesTheHostOnceAtOpen) {
  // Starting the fixture's effect already made the two identification calls.
  const std::vector<HostCall> calls = fx.host.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].opcode, audioMasterGetProductString);
  EXPECT_EQ(calls[1].opcode, audioMasterGetVendorVersion);
  fx.Dispatch(effOpen);
  // effOpen adds none.
  EXPECT_EQ(fx.host.Calls().size(), 2u);

  HostedEffect nameless;
  // The empty name is set before this instance's effOpen, so identification stops after the
  // product string.
  nameless.host.productString = "";
  nameless.Dispatch(effOpen);
  EXPECT_EQ(nameless.host.Count(audioMasterGetProductString), 1);
  EXPECT_EQ(nameless.host.Count(audioMasterGetVendorVersion), 0);
}

TEST_F(Vst2Dispatcher, EventsReachTheEffect) {
  VstMidiEvent note = {};
  note.type = kVstMidiType;
  note.byteSize = sizeof note;
  note.deltaFrames = 5;
  note.midiData[0] = static_cast<char>(0x90);
  note.midiData[1] = 60;
  note.midiData[2] = 100;
  VstMidiSysexEvent sysex = {};
  sysex.type = kVstSysExType;
  sysex.byteSize = sizeof sysex;
  char dump[] = {static_cast<char>(0xF0), 0x7E, static_cast<char>(0xF7)};
  sysex.dumpBytes = sizeof dump;
  sysex.sysexDump = dump;
  // A VstEvents-shaped list with room for four pointers; the count of 3 covers the SysEx, a null
  // entry and the note, and the fourth entry lies past the count.
  struct {
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[4];
  } list = {
      3,
      0,
      {reinterpret_cast<VstEvent*>(&sysex), nullptr, reinterpret_cast<VstEvent*>(&note), nullptr}};
  fx.host.ClearCalls();
  EXPECT_EQ(fx.Dispatch(effProcessEvents, 0, 0, &list), 1);
  // This effect passes MIDI it receives on to the host; SysEx stays inside.
  const std::vector<VstMidiEvent> out = fx.host.MidiOut();
  ASSERT_EQ(out.size(), 1u);
  // The event passed on has byteSize 32.
  EXPECT_EQ(out[0].byteSize, 32);
  EXPECT_EQ(out[0].deltaFrames, 5);
  EXPECT_EQ(static_cast<unsigned char>(out[0].midiData[0]), 0x90);
  EXPECT_EQ(out[0].midiData[1], 60);
  EXPECT_EQ(out[0].midiData[2], 100);
  EXPECT_EQ(out[0].midiData[3], 0);
  EXPECT_EQ(fx.host.Count(audioMasterProcessEvents), 1);

  // An empty list is answered 1; no list at all, 0.
  list.numEvents = 0;
  EXPECT_EQ(fx.Dispatch(effProcessEvents, 0, 0, &list), 1);
  EXPECT_EQ(fx.Dispatch(effProcessEvents), 0);
}

TEST_F(Vst2Dispatcher, ParametersByIndex) {
  // Out-of-range indices read as 0.
  EXPECT_EQ(fx.GetParameter(5), 0.0f);
  EXPECT_EQ(fx.GetParameter(-1), 0.0f);
  // Fresh values: 0.5 for parameter 1, 1 for parameter 4.
  EXPECT_FLOAT_EQ(fx.GetParameter(1), 0.5f);
  EXPECT_FLOAT_EQ(fx.GetParameter(4), 1.0f);

  const std::vector<float> before = Parameters();
  fx.SetParameter(5, 1.0f);
  fx.SetParameter(-1, 1.0f);
  // A NaN is ignored like the out-of-range indices.
  fx.SetParameter(2, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(Parameters(), before);

  const struct {
    VstInt32 index;
    float value;
    const char* display;
  } cases[] = {
      {0, 0.5f, "5.0"}, {4, 0.4f, "0"}, {4, 0.5f, "1"}, {1, -3.0f, "0.0"}, {1, 7.0f, "10.0"},
  };
  // Parameter 4 switches at 0.5: 0.4 shows 0, 0.5 shows 1; parameter 1 clamps -3 and 7 to 0.0 and
  // 10.0.
  for (const auto& c : cases) {
    fx.SetParameter(c.index, c.value);
    EXPECT_EQ(fx.Text(effGetParamDisplay, c.index), c.display) << c.index << " " << c.value;
  }
  EXPECT_FLOAT_EQ(fx.GetParameter(0), 0.5f);
  // Host-set values are not reported back as automation.
  EXPECT_EQ(fx.host.Count(audioMasterAutomate), 0);
}
}  // namespace
