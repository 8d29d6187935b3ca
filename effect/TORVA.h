#pragma once
#include <cstdint>

#include "dspmath/Double2.h"
#include "effect/dsp/CabinetSections.h"
#include "effect/dsp/CharacterFilter.h"
#include "effect/dsp/DcBlocker.h"
#include "effect/dsp/MicFilter.h"
#include "effect/dsp/OnePoleSmoother.h"
#include "effect/dsp/SizeFilter.h"
#include "effect/TorvaBinding.h"
#include "effect/TorvaParams.h"

// The guitar-cabinet simulator: per channel a character, size and microphone
// section, the microphone level, a gentle waveshaper, the output gain and a DC
// blocker, with every control smoothed sample by sample.
class TORVA : public TorvaBinding, public TorvaParams {
 public:
  // Module entry (or the offline caller), under the creation lock. `host` is
  // forwarded to the binding untouched.
  explicit TORVA(TorvaBinding::HostArgument host);
  // Host close / final release; no other thread inside the instance.
  ~TORVA() override;

  // Any thread; takes the processing lock. Copies the plain value of
  // parameters 0 to 3 into the cached controls.
  void ParamChanged(int index) override;
  // Audio thread, processing lock held. inputs[0..1] and outputs[0..1] are
  // valid for `frames` samples (the core points unconnected channels at
  // scratch buffers); an output may be the same memory as its input.
  void ProcessBlock(double** inputs, double** outputs, int frames) override;

 private:
  // Where the live filter state sits while the sections run in plain
  // doubles: both channels in the lanes of the pair, or (a mono host, whose
  // second output nobody reads) the first channel alone.
  enum class Layout { kStereo, kMono };

  // Block-start work shared by both frame loops.
  void UpdateSmoothingAndTargets(double fs);
  bool SmoothersSettled() const;
  // Moves the direct sections' and DC blockers' state into `layout`, and
  // restarts whatever a change of realisation leaves behind.
  void Arrange(SectionRealisation realisation, Layout layout);
  // Every control glides: the frame-by-frame path, over one of the paths in
  // TORVA.cpp (both channels in two lanes, one channel, or the extended
  // realisation's sections).
  template <class Path>
  void Glide(Path& path, int frames, bool cabinetOn);
  // Every smoother sits on its fixed point, so each Advance in this block would
  // return the same value: the controls, coefficients and level are constant.
  template <class Path>
  void Rest(Path& path, int frames, bool cabinetOn);
  template <class Path>
  void Run(Path& path, int frames, bool cabinetOn);
  // End of every block: a channel whose filter or DC-blocker state holds a
  // NaN or an infinity starts the next block from silence, and a smoother
  // that does jumps to its target. Finite state is left bit for bit alone.
  void ClearNonFiniteState();
  void ClearChannel(int channel);

  OnePoleSmoother micSmoother, sizeSmoother, characterSmoother, gainSmoother, sizeScaleSmoother;
  // Parameters 0 to 3 as plain values; ParamChanged refreshes them before the
  // first block. They start at the defaults so that a non-finite value, which
  // ParamChanged refuses, never leaves them unset.
  double cachedMic = 0.0;
  double cachedSize = 5.0;
  double cachedCharacter = 5.0;
  double cachedOutput = 5.0;
  double micTarget = 0.0;
  double sizeTarget = 0.0;
  double characterTarget = 0.0;
  double gainTarget = 0.0;
  double sizeScaleTarget = 0.0;
  // The smoothers' pole, exp(−2π / fs), for the rate whose bits are kept.
  double smootherPole_ = 0.0;
  uint64_t smootherPoleRate_ = 0x7ff8dead0000beefULL;

  // Up to 192 kHz: the sections in plain doubles, both channels at once or
  // the first alone, with the DC blockers in the same arrangement.
  RatePowers ratePowers_;
  CabinetSections<dspmath::Double2> stereoSections_;
  BasicDcBlocker<dspmath::Double2> stereoDcBlockers_;
  CabinetSections<double> monoSections_;
  DcBlocker monoDcBlocker_;
  Layout layout_ = Layout::kStereo;
  SectionRealisation realisation_ = SectionRealisation::kDirect;
  // Above 192 kHz: each channel's sections in double-double.
  CharacterFilter characterFilterL, characterFilterR;
  SizeFilter sizeFilterL, sizeFilterR;
  MicFilter micFilterL, micFilterR;
};
