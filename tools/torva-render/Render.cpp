/*
 * Runs one render. It checks that the requested outputs name distinct files, stages each under a
 * temporary name through PendingOutput, and commits them all only after every one is written.
 * Audio comes either from an input file or, without one, from the synthesized demo guitar, which
 * is also written as a -dry.wav beside the output. Stream pushes that audio and a silent tail
 * through an EffectRunner block by block. The impulse-response file and the SVG response plot are
 * measured separately from the settings, the plot always at 48 kHz.
 */
#include "tools/torva-render/Render.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "framework/plugbase/HostLimits.h"
#include "tools/torva-render/ControlName.h"
#include "tools/torva-render/DemoSignal.h"
#include "tools/torva-render/ImpulseResponse.h"
#include "tools/common/PendingOutput.h"
#include "tools/common/ToolError.h"
#include "tools/torva-render/ResponsePlot.h"
#include "tools/torva-render/SoundFile.h"

namespace {

// Progress is worth showing only for long inputs, and only to a person.
class Progress {
 public:
  // Progress is shown only when stderr is a terminal and the input plus tail lasts more than 10 s.
  // Update returns before dividing when nothing is shown, so a zero total is never divided by.
  Progress(long long totalFrames, int sampleRate)
      : total_(totalFrames), shown_(isatty(STDERR_FILENO) && totalFrames > 10LL * sampleRate) {}
  ~Progress() {
    // Ends the carriage-return line only if a percentage was ever printed.
    if (shown_ && last_ >= 0) std::fprintf(stderr, "\n");
  }
  void Update(long long done) {
    if (!shown_) return;
    // This is an integer percent, redrawn only when it changes: 1,000,000 frames of 1,200,000 show
    // 83.
    const int percent = static_cast<int>(100 * done / total_);
    if (percent == last_) return;
    last_ = percent;
    std::fprintf(stderr, "\rtorva-render: %3d%%", percent);
    std::fflush(stderr);
  }

 private:
  long long total_;
  bool shown_;
  int last_ = -1;
};

int OutputSubtype(RenderOptions::SampleFormat wanted, int inputFormat) {
  switch (wanted) {
    case RenderOptions::SampleFormat::Float: return SF_FORMAT_FLOAT;
    case RenderOptions::SampleFormat::Double: return SF_FORMAT_DOUBLE;
    // Without a forced format the input's subtype is kept; RenderDemo passes in a subtype it chose
    // itself.
    default: return inputFormat & SF_FORMAT_SUBMASK;
  }
}

// Streams `source` (or nothing) plus `tailFrames` of silence through the
// effect into `sink`, one block at a time.
template <class ReadBlock>
void Stream(EffectRunner& runner, SoundFile& sink, long long tailFrames, long long expectedFrames,
            int sampleRate, ReadBlock readBlock) {
  const int channels = runner.Channels();
  std::vector<double> block(static_cast<size_t>(runner.BlockSize()) * channels);
  Progress progress(expectedFrames + tailFrames, sampleRate);
  long long done = 0;
  for (;;) {
    // readBlock returns at most BlockSize frames; zero or less ends the source, after which the
    // tail runs.
    const long long n = readBlock(block.data(), runner.BlockSize());
    if (n <= 0) break;
    runner.ProcessBlock(block.data(), static_cast<int>(n));
    sink.Write(block.data(), n);
    done += n;
    progress.Update(done);
  }
  for (long long left = tailFrames; left > 0;) {
    const int n = static_cast<int>(std::min<long long>(left, runner.BlockSize()));
    // The block still holds the last processed audio, which must not be fed back in as the tail.
    std::fill(block.begin(), block.end(), 0.0);
    runner.ProcessBlock(block.data(), n);
    sink.Write(block.data(), n);
    left -= n;
    done += n;
    progress.Update(done);
  }
}

std::string DryPathFor(const std::string& output) {
  const size_t slash = output.find_last_of('/');
  const size_t dot = output.find_last_of('.');
  // A dot counts only after the last slash: "out/mix.flac" gives "out/mix-dry.wav", and
  // "dir.v2/take" gives "dir.v2/take-dry.wav".
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? output.substr(0, dot) : output) + "-dry.wav";
}

// Every output must name a file of its own. Two outputs under one name would
// share one temporary file: the later would overwrite the earlier and the run
// would end with a wrong file in place.
void RefuseUnusableOutputNames(const std::vector<std::string>& paths) {
  std::vector<std::filesystem::path> seen;
  for (const std::string& path : paths) {
    std::error_code error;
    if ((!path.empty() && path.back() == '/') || std::filesystem::is_directory(path, error)) {
      throw BadInput(path + ": is a folder; name the file to write");
    }
    // Names are compared after being made absolute and lexically normal, so "x.wav" and
    // "./a/../x.wav" clash. If absolute fails, the path is normalized as given. The comparison is
    // lexical and does not follow links.
    std::filesystem::path normal = std::filesystem::absolute(path, error).lexically_normal();
    if (error) normal = std::filesystem::path(path).lexically_normal();
    if (std::find(seen.begin(), seen.end(), normal) != seen.end()) {
      throw BadInput(path + ": named for two outputs (OUTPUT, its -dry.wav and --response "
                            "must be different files)");
    }
    seen.push_back(normal);
  }
}

constexpr double kPlotSampleRate = 48000.0;

// A plain value as the plot names it: one decimal as hosts show it, more
// only when the value has them.
std::string ValueText(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  // 2.5 gives "2.5" and 5 gives "5.0". 2.37 prints as "2.4", which reads back differently, so %g
  // gives "2.37".
  if (std::strtod(text, nullptr) != v) std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// The settings under the plot's title; `swept` (or -1) is left out.
std::string SettingsText(const EffectSettings& s, int swept) {
  std::string text;
  for (int i = 0; i < TORVA::kNumParams; ++i) {
    if (i == swept) continue;
    // Bypass is shown as a whole number; the other controls go through ValueText.
    const std::string value = i == TORVA::kBypass ? std::to_string(static_cast<int>(s.values[i]))
                                                  : ValueText(s.values[i]);
    text += (text.empty() ? "" : ", ") + ControlDisplayName(i) + " " + value;
  }
  return text + " (measured at 48 kHz)";
}

std::string PlotOf(const RenderOptions& options) {
  // A single curve for the settings, drawn against one for default-constructed settings.
  if (!options.responseSweep) {
    return ResponseSvg(MeasureResponse(options.settings, kPlotSampleRate),
                       MeasureResponse(EffectSettings{}, kPlotSampleRate),
                       SettingsText(options.settings, -1));
  }
  const ParameterSweep& sweep = *options.responseSweep;
  std::vector<FamilyCurve> curves;
  for (double v : sweep.Values()) {
    // Each curve copies all the settings and replaces only the swept control, in the order the
    // values were given.
    EffectSettings at = options.settings;
    at.values[sweep.ParamIndex()] = v;
    curves.push_back({ValueText(v), MeasureResponse(at, kPlotSampleRate)});
  }
  return ResponseFamilySvg(ControlDisplayName(sweep.ParamIndex()), curves,
                           SettingsText(options.settings, sweep.ParamIndex()));
}

using ImpulseResponseFile = RenderOptions::ImpulseResponseFile;

// -0.1 dBFS: a hair below full scale, so that no converter or loader clips.
constexpr double kNormalizedPeak = 0.9885530946569389;

// Measures the impulse response and writes it into `temporaryPath` (the
// staged file of `wanted.path`).
void WriteImpulseResponse(const EffectSettings& settings, const ImpulseResponseFile& wanted,
                          const std::string& temporaryPath) {
  // A fixed length is rounded from milliseconds and kept to at least one frame. 500 ms at 48 kHz
  // is 24000 frames; 0.01 ms at 44.1 kHz rounds to 0 and becomes 1.
  ImpulseResponse r =
      wanted.lengthMs > 0.0
          ? MeasureImpulseResponse(
                settings, wanted.sampleRate,
                std::max(1LL, std::llround(wanted.lengthMs * wanted.sampleRate / 1000.0)))
          : MeasureDecayedImpulseResponse(settings, wanted.sampleRate);
  const double peak = r.Peak();
  double gain = 1.0;
  if (wanted.level == ImpulseResponseFile::Level::PeakNormalized) {
    if (peak == 0.0) throw BadInput(wanted.path + ": the response is silent; nothing to normalize");
    // A peak of 2.0 gets a gain of about 0.494, bringing it to -0.1 dBFS.
    gain = kNormalizedPeak / peak;
  } else if (wanted.samples == ImpulseResponseFile::Samples::Pcm24 && peak >= 1.0) {
    // Integer samples would clip it: a wrong response, not a quieter one.
    char level[32];
    // A peak of 1.5 is reported as +3.5 dBFS. Float output keeps samples above 1 and is not
    // checked.
    std::snprintf(level, sizeof level, "%+.1f dBFS", 20.0 * std::log10(peak));
    throw BadInput(wanted.path + ": the response peaks at " + level +
                   ", beyond what 24-bit samples hold; add --normalize or write float");
  }
  // Bit-identical channels are written as one mono channel.
  const int channels = r.ChannelsDiffer() ? 2 : 1;
  std::vector<double> frames(static_cast<size_t>(r.Frames()) * channels);
  for (long long f = 0; f < r.Frames(); ++f) {
    frames[f * channels] = r.left[f] * gain;
    if (channels == 2) frames[f * channels + 1] = r.right[f] * gain;
  }
  const int subtype = wanted.samples == ImpulseResponseFile::Samples::Pcm24 ? SF_FORMAT_PCM_24
                                                                            : SF_FORMAT_FLOAT;
  // The file is always WAV, whatever the name's extension.
  SoundFile file = SoundFile::CreateForWriting(temporaryPath, wanted.path, SF_FORMAT_WAV | subtype,
                                               channels, wanted.sampleRate);
  file.Write(frames.data(), r.Frames());
  file.Close();
}

// Hands out the temporary name of each output; the outputs are renamed into
// place together once everything is written.
using Stage = std::function<const std::string&(const std::string& finalPath)>;

void RenderDemo(const RenderOptions& options, const Stage& stage) {
  const std::vector<double> dry = SynthesizeDemoGuitar();
  // The wet file's major format is looked up from the output name, with WAV passed as the default.
  const int major = MajorFormatForName(options.outputPath, SF_FORMAT_WAV);
  // The demo's own sample format is float; FLAC holds integers only, and
  // 24 bits keep all the cabinet's output has to say.
  const int wetSubtype = OutputSubtype(
      options.sampleFormat, major == SF_FORMAT_FLAC ? SF_FORMAT_PCM_24 : SF_FORMAT_FLOAT);
  const std::string dryPath = DryPathFor(options.outputPath);
  // The dry file is written whole first: mono WAV at the demo rate, float unless a format is
  // forced.
  SoundFile dryFile = SoundFile::CreateForWriting(
      stage(dryPath), dryPath, SF_FORMAT_WAV | OutputSubtype(options.sampleFormat, SF_FORMAT_FLOAT),
      1, kDemoSampleRate);
  dryFile.Write(dry.data(), static_cast<long long>(dry.size()));
  dryFile.Close();
  SoundFile wet = SoundFile::CreateForWriting(stage(options.outputPath), options.outputPath,
                                              major | wetSubtype, 1, kDemoSampleRate);
  // The runner is mono to match the demo signal.
  EffectRunner runner(kDemoSampleRate, options.blockSize, 1, options.settings, options.ramps,
                      options.prerollSeconds);
  size_t at = 0;
  Stream(runner, wet, std::llround(options.tailSeconds * kDemoSampleRate),
         static_cast<long long>(dry.size()), kDemoSampleRate,
         [&](double* block, int frames) -> long long {
           // Once all of dry is copied, n is 0, which ends Stream's reading and starts the tail.
           const size_t n = std::min(static_cast<size_t>(frames), dry.size() - at);
           std::copy(dry.begin() + at, dry.begin() + at + n, block);
           at += n;
           return static_cast<long long>(n);
         });
  wet.Close();
}

void RenderFile(const RenderOptions& options, const Stage& stage) {
  SoundFile in = SoundFile::OpenForReading(options.inputPath);
  // This is checked here too, so the message names the input file rather than coming from
  // EffectRunner.
  if (in.Channels() != 1 && in.Channels() != 2) {
    throw BadInput(options.inputPath + ": " + std::to_string(in.Channels()) +
                   " channels; only mono and stereo files can be rendered");
  }
  if (in.Frames() <= 0) throw BadInput(options.inputPath + ": the file holds no audio");
  // The cabinet's filters diverge at rates no audio interface runs at.
  if (!IsUsableSampleRate(in.SampleRate())) {
    throw BadInput(options.inputPath + ": sample rate " + std::to_string(in.SampleRate()) +
                   " Hz; only " + std::to_string(static_cast<int>(kMinSampleRate)) + " to " +
                   std::to_string(static_cast<int>(kMaxSampleRate)) + " Hz can be rendered");
  }
  // The runner is built before the output is staged, so a failing preparation leaves no staged
  // output.
  EffectRunner runner(in.SampleRate(), options.blockSize, in.Channels(), options.settings,
                      options.ramps, options.prerollSeconds);
  // The major format follows the output name, falling back to the input's own major format. The
  // subtype is the input's unless a format is forced.
  const int major = MajorFormatForName(options.outputPath, in.Format() & SF_FORMAT_TYPEMASK);
  SoundFile out = SoundFile::CreateForWriting(
      stage(options.outputPath), options.outputPath,
      major | OutputSubtype(options.sampleFormat, in.Format()), in.Channels(), in.SampleRate());
  Stream(runner, out, std::llround(options.tailSeconds * in.SampleRate()), in.Frames(),
         in.SampleRate(), [&](double* block, int frames) { return in.Read(block, frames); });
  out.Close();
}

}  // namespace

void Render(const RenderOptions& options) {
  // An empty output path means only the plot, the impulse response, or both are written.
  const bool rendersAudio = !options.outputPath.empty();
  const ImpulseResponseFile& ir = options.impulseResponse;
  std::vector<std::string> outputs;
  if (rendersAudio) outputs.push_back(options.outputPath);
  // The -dry.wav exists only for the demo, when there is no input file.
  if (rendersAudio && options.inputPath.empty()) outputs.push_back(DryPathFor(options.outputPath));
  if (!options.responsePath.empty()) outputs.push_back(options.responsePath);
  if (!ir.path.empty()) outputs.push_back(ir.path);
  RefuseUnusableOutputNames(outputs);

  std::vector<std::unique_ptr<PendingOutput>> pending;
  // The returned reference stays valid as pending grows, because each PendingOutput lives behind
  // its own unique_ptr.
  const Stage stage = [&](const std::string& path) -> const std::string& {
    pending.push_back(std::make_unique<PendingOutput>(path));
    return pending.back()->TemporaryPath();
  };
  // The plot's and the impulse response's files are created first, so that an
  // unwritable place for them fails the run before anything is rendered.
  std::ofstream plot;
  if (!options.responsePath.empty()) {
    plot.open(stage(options.responsePath), std::ios::binary | std::ios::trunc);
    if (!plot) throw BadInput(options.responsePath + ": " + std::strerror(errno));
  }
  std::string irTemporary;
  if (!ir.path.empty()) {
    irTemporary = stage(ir.path);
    // The stream is opened and closed at once only to show that the temporary file can be created;
    // WriteImpulseResponse writes it later.
    if (!std::ofstream(irTemporary, std::ios::binary | std::ios::trunc)) {
      throw BadInput(ir.path + ": " + std::strerror(errno));
    }
  }

  if (rendersAudio && options.inputPath.empty()) RenderDemo(options, stage);
  if (rendersAudio && !options.inputPath.empty()) RenderFile(options, stage);
  if (!ir.path.empty()) WriteImpulseResponse(options.settings, ir, irTemporary);
  if (plot.is_open()) {
    plot << PlotOf(options);
    plot.close();
    // This is checked after close, so a failed write or flush of the plot is caught before any
    // commit.
    if (!plot) throw RenderFailure(options.responsePath + ": cannot write");
  }

  // This is reached only when nothing above threw; an exception skips every commit.
  for (auto& p : pending) p->Commit();
}
