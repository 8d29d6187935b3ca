#pragma once
#include <optional>
#include <string>
#include <vector>

#include "tools/torva-render/EffectRunner.h"
#include "tools/torva-render/ParameterRamp.h"
#include "tools/torva-render/ParameterSweep.h"

// What one torva-render run is asked to do.
struct RenderOptions {
  EffectSettings settings;
  int blockSize = 512;
  std::vector<ParameterRamp> ramps;
  enum class SampleFormat { AsInput, Float, Double } sampleFormat = SampleFormat::AsInput;
  double tailSeconds = 0.0;
  double prerollSeconds = kDefaultPrerollSeconds;
  std::string responsePath;  // empty: no plot
  // A family of curves instead of the one at the settings.
  std::optional<ParameterSweep> responseSweep;
  // The cabinet's impulse response as a WAV file (empty: none).
  struct ImpulseResponseFile {
    std::string path;
    int sampleRate = 48000;
    double lengthMs = 0.0;  // 0: until it has decayed
    enum class Level { TrueGain, PeakNormalized } level = Level::TrueGain;
    enum class Samples { Float, Pcm24 } samples = Samples::Float;
  } impulseResponse;
  std::string inputPath;   // empty: the embedded demo
  std::string outputPath;  // empty: only the plot or the impulse response
};

// Parses the command line. Returns the exit status to leave with at once
// (0 after --help or --version, 2 after bad options, with one line on stderr)
// or -1 when `options` is ready to run.
int ParseRenderOptions(int argc, char** argv, RenderOptions* options);
