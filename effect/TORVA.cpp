#include "effect/TORVA.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dspmath/DspMath.h"
#include "effect/TorvaEditor.h"
#include "effect/TorvaIdentity.h"
#include "effect/dsp/MicLevel.h"
#include "effect/dsp/Waveshaper.h"
#include "framework/plugbase/FlushDenormalsScope.h"
#include "framework/plugbase/Trace.h"

namespace {
constexpr PluginShape kTorvaShape = {
    "1-1 2-2",                      // mono or stereo through
    TORVA::kNumParams,              // parameters
    1,                              // preset
    MidiUse::NotUsed,               // audio only
    StateStorage::ParameterValues,  // hosts store the cabinet by its values
    PluginRole::Effect,             // not an instrument
};

struct ContinuousParam {
  int index;
  const char* name;
  double defaultValue;
};

constexpr ContinuousParam kContinuousParams[] = {
    {TORVA::kMic, "Mic Placement", 0.0},
    {TORVA::kSize, "Cabinet Size", 5.0},
    {TORVA::kCharacter, "Character", 5.0},
    {TORVA::kOutput, "Output", 5.0},
};

// −2π: one smoother Advance is a one-pole low-pass with a 1 Hz corner.
constexpr double kMinusTwoPi = -6.283185307179586;
// The double nearest to 0.18 − 0.1: one unit in the last place below 0.08.
constexpr double kSizeScaleSpan = 0.07999999999999999;

using dspmath::Double2;

// The frame loops' view of the sections, the DC blockers and the host's
// buffers for one block. Value is what a frame carries: both channels in
// the lanes of a Double2, or the first channel alone. Pair(left, right)
// makes one from the two channels' controls (the mono path drops the
// right's). Each lane sees exactly the operations of the single-channel
// model, so every path gives its channels the same bits.

// The second pass over a run of frames: level, waveshaper, gain and DC
// blocker, frame by frame (`level(i)` and `gain(i)` give frame i's). Each
// frame's inputs are read before its outputs are written (in-place hosts);
// the first pass has read the whole run already.
template <class Path, class Level, class Gain>
void ShapeEachFrame(Path& path, int start, int n, const typename Path::Value* filtered, Level level,
                    Gain gain, bool cabinetOn) {
  using V = typename Path::Value;
  for (int i = 0; i < n; ++i) {
    const V x = path.Read(start + i);
    const V o = gain(i) * Waveshape(level(i) * filtered[i]);
    path.Write(start + i, cabinetOn ? path.DcStep(o) : x);
  }
}

// Up to 192 kHz: the three sections in the direct realisation, their lanes
// carrying what a frame carries (V).
template <class V>
struct DirectSections {
  using Value = V;
  const RatePowers& fs;
  CabinetSections<V>& sections;

  void Character(Value p, Value q) { sections.character.UpdateCoefficients(fs, p, q); }
  void Size(Value p, Value q) { sections.size.UpdateCoefficients(fs, p, q); }
  void Mic(Value p, Value q) { sections.mic.UpdateCoefficients(fs, p, q); }
  Value Filter(Value x) { return sections.Process(x); }
  // A copy of the sections for a run of frames, and the copy kept after it:
  // the compiler holds a local copy's histories in registers.
  CabinetSections<Value> Sections() const { return sections; }
  void Keep(const CabinetSections<Value>& copy) { sections = copy; }
};

// Both channels' frames in the two lanes: the host's buffers, the DC
// blockers and the second pass over a run of frames.
struct TwoLaneFrames {
  using Value = Double2;
  BasicDcBlocker<Double2>& dcBlockers;
  const double* inL;
  const double* inR;
  double* outL;
  double* outR;
  Value DcStep(Value o) { return dcBlockers.Step(o); }
  template <class Level, class Gain>
  void Shape(int start, int n, const Value* filtered, Level level, Gain gain, bool cabinetOn) {
    ShapeEachFrame(*this, start, n, filtered, level, gain, cabinetOn);
  }
  Value Read(int i) const { return Double2(inL[i], inR[i]); }
  void Write(int i, Value v) {
    outL[i] = v.Left();
    outR[i] = v.Right();
  }
};

// Up to 192 kHz, a stereo host: both channels at once.
struct StereoPath : DirectSections<Double2>, TwoLaneFrames {
  using Value = Double2;

  static Value Pair(double left, double right) { return Double2(left, right); }
};

// Up to 192 kHz, a mono host: the first channel alone. The second output
// is a scratch buffer nobody reads, so nothing is computed for it.
struct MonoPath : DirectSections<double> {
  DcBlocker& dcBlocker;
  const double* in;
  double* out;

  static Value Pair(double left, double) { return left; }
  Value DcStep(Value o) { return dcBlocker.Step(o); }
  // Two frames at a time in the two lanes: the waveshaper has no memory, so
  // each lane gives the bits a frame of its own would; the DC blocker then
  // takes the two in order.
  template <class Level, class Gain>
  void Shape(int start, int n, const Value* filtered, Level level, Gain gain, bool cabinetOn) {
    int i = 0;
    for (; i + 1 < n; i += 2) {
      const Double2 o =
          Double2(gain(i), gain(i + 1)) *
          Waveshape(Double2(level(i), level(i + 1)) * Double2(filtered[i], filtered[i + 1]));
      const double x0 = in[start + i];
      const double x1 = in[start + i + 1];
      out[start + i] = cabinetOn ? dcBlocker.Step(o.Left()) : x0;
      out[start + i + 1] = cabinetOn ? dcBlocker.Step(o.Right()) : x1;
    }
    if (i < n) {
      const int last = i;
      ShapeEachFrame(
          *this, start + last, 1, filtered + last, [&](int) { return level(last); },
          [&](int) { return gain(last); }, cabinetOn);
    }
  }
  Value Read(int i) const { return in[i]; }
  void Write(int i, Value v) { out[i] = v; }
};

// Above 192 kHz: each channel's sections in double-double, one after the
// other; the rest of the frame in two lanes.
struct ExtendedPath : TwoLaneFrames {
  using Value = Double2;
  double fs;
  CharacterFilter& characterL;
  CharacterFilter& characterR;
  SizeFilter& sizeL;
  SizeFilter& sizeR;
  MicFilter& micL;
  MicFilter& micR;

  static Value Pair(double left, double right) { return Double2(left, right); }
  void Character(Value p, Value q) {
    characterL.UpdateCoefficients(fs, p.Left(), q.Left());
    characterR.UpdateCoefficients(fs, p.Right(), q.Right());
  }
  void Size(Value p, Value q) {
    sizeL.UpdateCoefficients(fs, p.Left(), q.Left());
    sizeR.UpdateCoefficients(fs, p.Right(), q.Right());
  }
  void Mic(Value p, Value q) {
    micL.UpdateCoefficients(fs, p.Left(), q.Left());
    micR.UpdateCoefficients(fs, p.Right(), q.Right());
  }
  struct Chains {
    ExtendedPath& path;
    Value Process(Value x) { return path.Filter(x); }
  };
  Chains Sections() { return {*this}; }
  void Keep(const Chains&) {}
  Value Filter(Value x) {
    const double l = micL.ProcessSample(sizeL.ProcessSample(characterL.ProcessSample(x.Left())));
    const double r = micR.ProcessSample(sizeR.ProcessSample(characterR.ProcessSample(x.Right())));
    return Double2(l, r);
  }
};

inline bool LaneFinite(double v) { return std::isfinite(v); }

// Frames go through in chunks, each in two passes: the sections, whose
// recursions carry from frame to frame, and then the level, waveshaper, gain
// and DC blocker, which the processor can overlap freely across frames. One
// pass over everything would chain each frame's waveshaper behind its
// sections and leave the recursions waiting (measured: half as fast again).
constexpr int kChunk = 64;
}  // namespace

TorvaBinding* CreatePluginInstance(TorvaBinding::HostArgument host) { return new TORVA(host); }

const PluginIdentity& ModulePluginIdentity() { return kTorvaIdentity; }

void TorvaParams::SetUpParam(int index, IParamRecord& param) {
  if (index == kBypass) {
    param.SetUpInteger("Bypass", 1.0, 0.0, 1.0, "", "");
    return;
  }
  for (const ContinuousParam& p : kContinuousParams) {
    if (p.index != index) continue;
    param.SetUpNumeric(p.name, p.defaultValue, 0.0, 10.0, 0.1, "", "", 1.0);
    param.SetShape(1.0);
  }
}

TORVA::TORVA(TorvaBinding::HostArgument host) : TorvaBinding(host, kTorvaIdentity, kTorvaShape) {
  for (int i = 0; i < kNumParams; ++i) SetUpParam(i, *GetParam(i));
  AttachEditor(BuildTorvaEditor(this));
  FillDefaultPresets("-", 1);
}

TORVA::~TORVA() = default;

void TORVA::ParamChanged(int index) {
  ProcessLockGuard guard(Lock());
  const IParamRecord* param = GetParam(index);
  if (!param) return;
  const double v = param->value;
  TORVA_TRACE_OP("TORVA::ParamChanged", "%d %f", index, v);
  // A NaN from a damaged state chunk would poison the smoothers and every
  // filter history for good; the control keeps its last value instead.
  if (!std::isfinite(v)) return;
  switch (index) {
    case kMic: cachedMic = v; break;
    case kSize: cachedSize = v; break;
    case kCharacter: cachedCharacter = v; break;
    case kOutput: cachedOutput = v; break;
    default: break;  // Bypass is read at every block
  }
}

void TORVA::UpdateSmoothingAndTargets(double fs) {
  // The pole depends on the rate alone: one correctly rounded exp per rate.
  if (dspmath::BitsOf(fs) != smootherPoleRate_) {
    smootherPoleRate_ = dspmath::BitsOf(fs);
    smootherPole_ = dspmath::Exp((1.0 / fs) * kMinusTwoPi);
  }
  const double pole = smootherPole_;
  micSmoother.SetPole(pole);
  sizeSmoother.SetPole(pole);
  characterSmoother.SetPole(pole);
  gainSmoother.SetPole(pole);
  sizeScaleSmoother.SetPole(pole);

  characterTarget = cachedCharacter / 10.0;
  gainTarget = (cachedOutput / 10.0) * 2.0;
  sizeTarget = cachedSize / 10.0;
  micTarget = (cachedMic / 10.0) * 0.35 + 0.15;
  sizeScaleTarget = 0.18 - (1.0 - 2.0 * sizeTarget) * kSizeScaleSpan;
}

bool TORVA::SmoothersSettled() const {
  return micSmoother.IsSettledAt(micTarget) && sizeSmoother.IsSettledAt(sizeTarget) &&
         characterSmoother.IsSettledAt(characterTarget) && gainSmoother.IsSettledAt(gainTarget) &&
         sizeScaleSmoother.IsSettledAt(sizeScaleTarget);
}

void TORVA::ProcessBlock(double** inputs, double** outputs, int frames) {
  const double fs = GetSampleRate();
  if (!(fs > 0.0) || !std::isfinite(fs)) {
    // No filter is defined at such a rate; pass the audio through and leave
    // the model's state alone rather than fill it with NaN for good.
    for (int c = 0; c < 2 && frames > 0; ++c) {
      if (outputs[c] != inputs[c]) std::memmove(outputs[c], inputs[c], sizeof(double) * frames);
    }
    return;
  }
  UpdateSmoothingAndTargets(fs);
  if (frames <= 0) return;
  // Recursive sections decaying on silence reach subnormal numbers, slow on
  // most processors. The core already sets this mode around every binding's
  // call; the effect sets it too for whoever runs it without a binding (the
  // test rigs and benchmarks), which costs two register writes a block.
  FlushDenormalsScope flushDenormals;

  // Truncation toward zero of a value the core keeps within 0..1; NaN passes
  // the input through as 0 does.
  const bool cabinetOn = GetParam(kBypass)->value >= 1.0;
  const SectionRealisation realisation = RealisationForRate(fs);
  const IOutputChannel* right = OutputChannel(1);
  const bool mono = realisation == SectionRealisation::kDirect && right && !right->connected;
  Arrange(realisation, mono ? Layout::kMono : Layout::kStereo);
  if (realisation == SectionRealisation::kExtended) {
    ExtendedPath path{{stereoDcBlockers_, inputs[0], inputs[1], outputs[0], outputs[1]},
                      fs,
                      characterFilterL,
                      characterFilterR,
                      sizeFilterL,
                      sizeFilterR,
                      micFilterL,
                      micFilterR};
    Run(path, frames, cabinetOn);
  } else if (mono) {
    ratePowers_.Set(fs);
    MonoPath path{{ratePowers_, monoSections_}, monoDcBlocker_, inputs[0], outputs[0]};
    Run(path, frames, cabinetOn);
  } else {
    ratePowers_.Set(fs);
    StereoPath path{{ratePowers_, stereoSections_},
                    {stereoDcBlockers_, inputs[0], inputs[1], outputs[0], outputs[1]}};
    Run(path, frames, cabinetOn);
  }
  ClearNonFiniteState();
}

template <class Path>
void TORVA::Run(Path& path, int frames, bool cabinetOn) {
  if (SmoothersSettled()) {
    Rest(path, frames, cabinetOn);
  } else {
    Glide(path, frames, cabinetOn);
  }
}

// A change of realisation restarts the sections it enters from silence (see
// FilterSection); the DC blockers carry on. Between the plain-double
// layouts the first channel's state moves over unchanged, and a second
// channel joining starts from the silence its scratch input held.
void TORVA::Arrange(SectionRealisation realisation, Layout layout) {
  if (realisation != realisation_) {
    realisation_ = realisation;
    if (realisation == SectionRealisation::kExtended) {
      for (auto* s : {&characterFilterL, &characterFilterR}) s->ClearHistory();
      for (auto* s : {&sizeFilterL, &sizeFilterR}) s->ClearHistory();
      for (auto* s : {&micFilterL, &micFilterR}) s->ClearHistory();
    } else {
      stereoSections_.ClearHistory();
      monoSections_.ClearHistory();
    }
  }
  if (layout == layout_) return;
  layout_ = layout;
  if (layout == Layout::kMono) {
    stereoSections_.ZipHistory(monoSections_,
                               [](Double2& pair, double& one) { one = pair.Left(); });
    monoDcBlocker_.previousInput = stereoDcBlockers_.previousInput.Left();
    monoDcBlocker_.previousOutput = stereoDcBlockers_.previousOutput.Left();
  } else {
    stereoSections_.ZipHistory(monoSections_,
                               [](Double2& pair, double& one) { pair = Double2(one, 0.0); });
    stereoDcBlockers_.previousInput = Double2(monoDcBlocker_.previousInput, 0.0);
    stereoDcBlockers_.previousOutput = Double2(monoDcBlocker_.previousOutput, 0.0);
  }
}

// A NaN or an infinity inside a recursive filter never leaves it: a single
// bad sample from an upstream plug-in would silence the cabinet for the rest
// of the session, through suspends, rate changes and state loads alike. One
// sum per channel (a few dozen additions a block) finds it; the channel then
// restarts from silence as a new instance does, one block later.
void TORVA::ClearNonFiniteState() {
  double sums[2];
  if (realisation_ == SectionRealisation::kExtended) {
    const Double2 dc = stereoDcBlockers_.StateSum();
    sums[0] = characterFilterL.HistorySum() + sizeFilterL.HistorySum() + micFilterL.HistorySum() +
              dc.Left();
    sums[1] = characterFilterR.HistorySum() + sizeFilterR.HistorySum() + micFilterR.HistorySum() +
              dc.Right();
  } else if (layout_ == Layout::kMono) {
    sums[0] = monoSections_.HistorySum() + monoDcBlocker_.StateSum();
    sums[1] = 0.0;
  } else {
    const Double2 sum = stereoSections_.HistorySum() + stereoDcBlockers_.StateSum();
    sums[0] = sum.Left();
    sums[1] = sum.Right();
  }
  for (int channel = 0; channel < 2; ++channel) {
    if (!LaneFinite(sums[channel])) ClearChannel(channel);
  }
  struct Control {
    OnePoleSmoother& smoother;
    double target;
  };
  const Control controls[] = {{micSmoother, micTarget},
                              {sizeSmoother, sizeTarget},
                              {characterSmoother, characterTarget},
                              {gainSmoother, gainTarget},
                              {sizeScaleSmoother, sizeScaleTarget}};
  for (const Control& c : controls) {
    if (!std::isfinite(c.smoother.z)) c.smoother.z = c.target;
  }
}

// Silence in one channel's sections and DC blocker, in every arrangement.
void TORVA::ClearChannel(int channel) {
  const auto clearLane = [channel](Double2& pair) {
    pair = channel == 0 ? Double2(0.0, pair.Right()) : Double2(pair.Left(), 0.0);
  };
  stereoSections_.ZipHistory(monoSections_, [&](Double2& pair, double& one) {
    clearLane(pair);
    if (channel == 0) one = 0.0;
  });
  clearLane(stereoDcBlockers_.previousInput);
  clearLane(stereoDcBlockers_.previousOutput);
  if (channel == 0) {
    monoDcBlocker_ = DcBlocker{};
    characterFilterL.ClearHistory();
    sizeFilterL.ClearHistory();
    micFilterL.ClearHistory();
  } else {
    characterFilterR.ClearHistory();
    sizeFilterR.ClearHistory();
    micFilterR.ClearHistory();
  }
}

// The right channel's sections see every control one or more Advances later
// than the left's; the order of Advances below is what makes a glide sound
// (and measure) the way it does. A mono path advances every smoother all
// the same, so its channel hears exactly what a stereo host's first does.
template <class Path>
void TORVA::Glide(Path& path, int frames, bool cabinetOn) {
  using V = typename Path::Value;
  V filtered[kChunk], placement[kChunk], gain[kChunk];
  HeldMicLevel<V> micLevel;
  for (int start = 0; start < frames; start += kChunk) {
    const int n = std::min(kChunk, frames - start);
    for (int i = 0; i < n; ++i) {
      const double m1 = micSmoother.Advance(micTarget);
      const double s1 = sizeSmoother.Advance(sizeTarget);
      const double c1 = characterSmoother.Advance(characterTarget);
      const double m2 = micSmoother.Advance(micTarget);
      const double s2 = sizeSmoother.Advance(sizeTarget);
      const double c2 = characterSmoother.Advance(characterTarget);
      path.Character(Path::Pair(c1, c2),
                     V(1.0) - (Path::Pair(s1, s2) / V(3.0) + Path::Pair(m1, m2)));
      const double s3 = sizeSmoother.Advance(sizeTarget);
      const double k1 = sizeScaleSmoother.Advance(sizeScaleTarget);
      const double s4 = sizeSmoother.Advance(sizeTarget);
      const double k2 = sizeScaleSmoother.Advance(sizeScaleTarget);
      path.Size(Path::Pair(k1, k2), Path::Pair(s3, s4));
      const double m3 = micSmoother.Advance(micTarget);
      const double s5 = sizeSmoother.Advance(sizeTarget);
      const double m4 = micSmoother.Advance(micTarget);
      const double m5 = micSmoother.Advance(micTarget);
      const double s6 = sizeSmoother.Advance(sizeTarget);
      const double m6 = micSmoother.Advance(micTarget);
      path.Mic(Path::Pair(m4, m6), Path::Pair(s5, s6) / V(3.0) + Path::Pair(m3, m5));
      filtered[i] = path.Filter(path.Read(start + i));
      const double m7 = micSmoother.Advance(micTarget);
      const double m8 = micSmoother.Advance(micTarget);
      placement[i] = Path::Pair(m7, m8);
      const double g1 = gainSmoother.Advance(gainTarget);
      const double g2 = gainSmoother.Advance(gainTarget);
      gain[i] = Path::Pair(g1, g2);
    }
    path.Shape(
        start, n, filtered, [&](int i) { return micLevel(placement[i]); },
        [&](int i) { return gain[i]; }, cabinetOn);
  }
}

template <class Path>
void TORVA::Rest(Path& path, int frames, bool cabinetOn) {
  using V = typename Path::Value;
  const V m = V(micSmoother.z);
  const V s = V(sizeSmoother.z);
  const V c = V(characterSmoother.z);
  const V g = V(gainSmoother.z);
  const V k = V(sizeScaleSmoother.z);
  path.Character(c, V(1.0) - (s / V(3.0) + m));
  path.Size(k, s);
  path.Mic(m, s / V(3.0) + m);
  const V level = MicLevel(m);

  V filtered[kChunk];
  for (int start = 0; start < frames; start += kChunk) {
    const int n = std::min(kChunk, frames - start);
    auto sections = path.Sections();
    for (int i = 0; i < n; ++i) filtered[i] = sections.Process(path.Read(start + i));
    path.Keep(sections);
    path.Shape(
        start, n, filtered, [level](int) { return level; }, [g](int) { return g; }, cabinetOn);
  }
}
