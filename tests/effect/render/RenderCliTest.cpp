// The renderer as its users drive it: a child process per case.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "effect/TORVA.h"
#include "tests/effect/render/RenderCli.h"

namespace {

// Double-precision WAV keeps every bit written from Noise, so outputs can be compared with exact
// equality.
constexpr int kWavDouble = SF_FORMAT_WAV | SF_FORMAT_DOUBLE;

// ---- Bad input: exit status 2, one line on stderr, no output left behind ----

struct BadCase {
  const char* what;
  std::vector<std::string> args;
};

// Every argument list must fail with status 2, a single stderr line starting with the tool's name,
// and a folder unchanged. The fixture files below cover unreadable, wrongly shaped and
// out-of-range inputs.
TEST_F(RenderCli, BadInputFailsCleanly) {
  Write("mono.wav", Noise(1, 44100, 2000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1));
  Write("float.wav", Noise(1, 44100, 2000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2));
  Write("three.wav", Noise(3, 44100, 2000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3));
  // A stereo file with a header and no frames.
  Write("empty.wav", Audio{2, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16, {}});
  // 50 Hz and 9 MHz are the rates the cases below expect to be refused.
  Write("slow.wav", Noise(1, 50, 2000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4));
  Write("fast.wav", Noise(1, 9000000, 2000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 5));
  // Plain text under a .wav name, so only its content can show that it is not audio.
  std::ofstream(Path("garbage.wav")) << "this is not audio at all, just some words\n";
  // A directory named like an audio file, for the "a folder" input case.
  fs::create_directories(Path("folder.wav"));
  // The output target of one failing case; its text must survive untouched.
  std::ofstream(Path("keep.wav")) << "keep";
  // Snapshot of the folder. After each case the listing must equal it, which catches outputs,
  // partial files and stray plots alike.
  const std::vector<std::string> before = Entries();

  // Several cases name no input file: impulse-response runs, plot runs and demo outputs such as
  // demo.wav. Their failure must come from the bad option alone. The last case asks for a 24-bit
  // response whose settings the case labels as clipping, and it must be refused.
  const BadCase cases[] = {
      {"missing input", {Path("missing.wav"), Path("out.wav")}},
      {"not audio", {Path("garbage.wav"), Path("out.wav")}},
      {"a folder", {Path("folder.wav"), Path("out.wav")}},
      {"three channels", {Path("three.wav"), Path("out.wav")}},
      {"empty file", {Path("empty.wav"), Path("out.wav")}},
      {"float into FLAC", {Path("float.wav"), Path("out.flac")}},
      {"unknown option", {"--louder", Path("mono.wav"), Path("out.wav")}},
      {"too many files", {Path("mono.wav"), Path("mono.wav"), Path("out.wav")}},
      {"no files", {"--mic", "3"}},
      {"mic above 10", {"--mic", "10.01", Path("mono.wav"), Path("out.wav")}},
      {"size below 0", {"--size", "-0.5", Path("mono.wav"), Path("out.wav")}},
      {"character nan", {"--character", "nan", Path("mono.wav"), Path("out.wav")}},
      {"output not a number", {"--output", "loud", Path("mono.wav"), Path("out.wav")}},
      {"bypass 2", {"--bypass", "2", Path("mono.wav"), Path("out.wav")}},
      {"block 0", {"--block", "0", Path("mono.wav"), Path("out.wav")}},
      {"negative tail", {"--tail", "-1", Path("mono.wav"), Path("out.wav")}},
      {"negative preroll", {"--preroll", "-1", Path("mono.wav"), Path("out.wav")}},
      {"preroll nan", {"--preroll", "nan", Path("mono.wav"), Path("out.wav")}},
      {"preroll not a number", {"--preroll", "soon", Path("mono.wav"), Path("out.wav")}},
      {"sample rate 50 Hz", {Path("slow.wav"), Path("out.wav")}},
      {"sample rate 9 MHz", {Path("fast.wav"), Path("out.wav")}},
      {"float and double", {"--float", "--double", Path("mono.wav"), Path("out.wav")}},
      {"ramp without =", {"--automate", "mic", Path("mono.wav"), Path("out.wav")}},
      {"ramp empty", {"--automate", "mic=", Path("mono.wav"), Path("out.wav")}},
      {"ramp without time", {"--automate", "mic=5", Path("mono.wav"), Path("out.wav")}},
      {"ramp time missing", {"--automate", "mic=5@", Path("mono.wav"), Path("out.wav")}},
      {"ramp value above 10", {"--automate", "mic=11@0", Path("mono.wav"), Path("out.wav")}},
      {"ramp unknown name", {"--automate", "bypass=1@0", Path("mono.wav"), Path("out.wav")}},
      {"ramp backwards", {"--automate", "size=5@1,4@0.5", Path("mono.wav"), Path("out.wav")}},
      {"ramp negative time", {"--automate", "size=5@-1", Path("mono.wav"), Path("out.wav")}},
      {"ramp empty point", {"--automate", "size=5@0,,4@1", Path("mono.wav"), Path("out.wav")}},
      {"ramp twice",
       {"--automate", "size=5@0", "--automate", "size=4@0", Path("mono.wav"), Path("out.wav")}},
      {"failure keeps an existing output", {"--mic", "12", Path("mono.wav"), Path("keep.wav")}},
      {"demo with a bad value", {"--mic", "99", Path("demo.wav")}},
      {"empty input name", {"", Path("out.wav")}},
      {"empty plot name", {"--response", "", Path("mono.wav"), Path("out.wav")}},
      {"output is a folder", {Path("mono.wav"), dir_.string()}},
      {"plot over the output", {"--response", Path("out.wav"), Path("mono.wav"), Path("out.wav")}},
      {"plot over the demo's dry file", {"--response", Path("demo-dry.wav"), Path("demo.wav")}},
      {"impulse response over the plot",
       {"--response", Path("x.svg"), "--impulse-response", Path("x.svg")}},
      {"sweep without a plot", {"--response-sweep", "mic=0,5", Path("mono.wav"), Path("out.wav")}},
      {"sweep of bypass", {"--response", Path("p.svg"), "--response-sweep", "bypass=0,1"}},
      {"sweep value above 10", {"--response", Path("p.svg"), "--response-sweep", "mic=0,11"}},
      {"sweep value twice", {"--response", Path("p.svg"), "--response-sweep", "size=5,5"}},
      {"sweep empty value", {"--response", Path("p.svg"), "--response-sweep", "size=1,,2"}},
      {"sweep of 13 values",
       {"--response", Path("p.svg"), "--response-sweep", "mic=0,1,2,3,4,5,6,7,8,9,10,0.5,1.5"}},
      {"plot in a missing folder", {"--response", Path("missing/p.svg")}},
      {"impulse response length 0", {"--impulse-response", Path("ir.wav"), "--length", "0"}},
      {"impulse response length below 0", {"--impulse-response", Path("ir.wav"), "--length", "-5"}},
      {"impulse response length nan", {"--impulse-response", Path("ir.wav"), "--length", "nan"}},
      {"impulse response at an unknown rate",
       {"--impulse-response", Path("ir.wav"), "--rate", "12345"}},
      {"impulse response rate not a number",
       {"--impulse-response", Path("ir.wav"), "--rate", "fast"}},
      {"impulse response 16 bits", {"--impulse-response", Path("ir.wav"), "--bits", "16"}},
      {"impulse response in a missing folder", {"--impulse-response", Path("missing/ir.wav")}},
      {"impulse response into a folder", {"--impulse-response", dir_.string()}},
      {"impulse response empty name", {"--impulse-response", ""}},
      {"rate without an impulse response", {"--rate", "48000", Path("mono.wav"), Path("out.wav")}},
      {"normalize without an impulse response", {"--normalize", Path("mono.wav"), Path("o.wav")}},
      {"24-bit response that would clip",
       {"--output", "10", "--size", "0", "--character", "10", "--rate", "8000", "--bits", "24",
        "--impulse-response", Path("ir.wav")}},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.status, 2);
    // rfind from position 0 tests only whether stderr begins with the prefix.
    EXPECT_EQ(r.err.rfind("torva-render: ", 0), 0u) << r.err;
    // Exactly one newline means one message line and nothing more.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(Entries(), before);  // nothing written, nothing half-written
  }
  // Checked again after all cases: the failing run aimed at keep.wav must not have rewritten it.
  EXPECT_EQ(ReadFile(Path("keep.wav")), "keep");
}

// ---- Frame counts, channel counts and sample formats ----

struct ShapeCase {
  // The input's shape and format, the extra options, and the frame count and sample subtype the
  // output must have. The container type must always match the input's.
  int channels;
  int rate;
  long long frames;
  int format;
  std::vector<std::string> options;
  long long expectedFrames;
  int expectedSubtype;
};

// Each case writes noise, renders it, and checks channels, rate, frame count, subtype and
// container. A tail adds rate * seconds frames: 0.5 s at 22050 Hz adds 11025, and 0.01 s at 44100
// Hz adds 441. --float and --double replace the input's subtype; without them it is kept.
TEST_F(RenderCli, OutputKeepsShapeAndAddsTheTail) {
  const ShapeCase cases[] = {
      {1, 44100, 1000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, {}, 1000, SF_FORMAT_PCM_16},
      {2, 48000, 777, SF_FORMAT_WAV | SF_FORMAT_PCM_24, {"--block", "7"}, 777, SF_FORMAT_PCM_24},
      {2, 96000, 5000, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, {"--float"}, 5000, SF_FORMAT_FLOAT},
      {1,
       22050,
       1,
       SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
       {"--tail", "0.5"},
       1 + 11025,
       SF_FORMAT_PCM_16},
      {2,
       44100,
       3000,
       SF_FORMAT_WAV | SF_FORMAT_FLOAT,
       {"--double", "--tail", "0.01", "--block", "1"},
       3000 + 441,
       SF_FORMAT_DOUBLE},
  };
  int n = 0;
  for (const ShapeCase& c : cases) {
    // The extension follows the input's container, and the output is named alike, so the check on
    // the output's container below is made against a name of the same kind.
    const std::string ext = (c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF   ? ".aiff"
                            : (c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC ? ".flac"
                                                                                : ".wav";
    const std::string in = "in" + std::to_string(n) + ext;
    // n is incremented here, so the Noise seeds run from 11 upward and each case gets distinct
    // file names.
    const std::string out = "out" + std::to_string(n++) + ext;
    SCOPED_TRACE(in);
    Write(in, Noise(c.channels, c.rate, c.frames, c.format, 10 + n));
    std::vector<std::string> args = c.options;
    args.push_back(Path(in));
    args.push_back(Path(out));
    const RunResult r = Run(args);
    // An error message is shown when the render fails.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const Audio a = Read(out);
    EXPECT_EQ(a.channels, c.channels);
    EXPECT_EQ(a.rate, c.rate);
    EXPECT_EQ(a.Frames(), c.expectedFrames);
    // The subtype and the container are masked apart: the first follows the options and the second
    // must follow the input.
    EXPECT_EQ(a.format & SF_FORMAT_SUBMASK, c.expectedSubtype);
    EXPECT_EQ(a.format & SF_FORMAT_TYPEMASK, c.format & SF_FORMAT_TYPEMASK);
  }
}

// Mono's samples are copied into stereo's left channel, with unrelated noise on the right. The
// mono render must then equal the left of the stereo render bit for bit, so the right channel has
// no effect on the left.
TEST_F(RenderCli, MonoRunsLikeTheLeftChannelOfStereo) {
  const Audio mono = Noise(1, 48000, 9000, kWavDouble, 20);
  Audio stereo = Noise(2, 48000, 9000, kWavDouble, 21);
  for (long long f = 0; f < 9000; ++f) stereo.samples[2 * f] = mono.samples[f];
  Write("mono.wav", mono);
  Write("stereo.wav", stereo);
  ASSERT_EQ(Run({Path("mono.wav"), Path("mono-out.wav")}).status, 0);
  ASSERT_EQ(Run({Path("stereo.wav"), Path("stereo-out.wav")}).status, 0);
  const Audio m = Read("mono-out.wav"), s = Read("stereo-out.wav");
  ASSERT_EQ(m.Frames(), 9000);
  ASSERT_EQ(s.Frames(), 9000);
  for (long long f = 0; f < 9000; ++f) ASSERT_EQ(m.samples[f], s.samples[2 * f]) << f;
  EXPECT_NE(m.samples, mono.samples);  // the cabinet did something
}

// --bypass 0 must pass the samples through unchanged, doubles in and identical doubles out.
TEST_F(RenderCli, BypassZeroCopiesTheInput) {
  const Audio in = Noise(2, 44100, 4000, kWavDouble, 30);
  Write("in.wav", in);
  ASSERT_EQ(Run({"--bypass", "0", Path("in.wav"), Path("out.wav")}).status, 0);
  EXPECT_EQ(Read("out.wav").samples, in.samples);
}

// The ramps reach the effect at every block start as the value at f / fs; the
// same effect driven that way in this process must give the same doubles.
TEST_F(RenderCli, AutomationSetsRampValuesAtBlockStarts) {
  // 30000 is a multiple of 100, so the reference loop below never meets a short last block.
  const int rate = 48000, block = 100, frames = 30000;
  const Audio in = Noise(2, rate, frames, kWavDouble, 40);
  Write("in.wav", in);
  // A ramp right before the files must leave them to be the files.
  // Cold, as the reference below starts.
  const RunResult r =
      Run({"--preroll", "0", "--size", "2", "--block", "100", "--automate", "output=5@0,0@0.25",
           "--automate", "mic=2@0.1,10@0.5", Path("in.wav"), Path("out.wav")});
  ASSERT_EQ(r.status, 0) << r.err;
  const Audio out = Read("out.wav");
  ASSERT_EQ(out.Frames(), frames);

  // The instance is cast to TORVA so that its parameter constants and Process can be used
  // directly.
  std::unique_ptr<TORVA> fx(static_cast<TORVA*>(CreatePluginInstance(nullptr)));
  ASSERT_TRUE(fx->Prepare(rate, block, 2));
  // These match the cold-start defaults used in the next test except at index 1, which gets 2 as
  // --size 2 asks. Mic and output are set again before every block.
  const double initial[5] = {0.0, 2.0, 5.0, 5.0, 1.0};
  for (int i = 0; i < 5; ++i) fx->SetPlainValue(i, initial[i]);
  std::vector<double> l(block), rr(block);
  for (int start = 0; start < frames; start += block) {
    // The block start in seconds, the only instant at which the ramps are sampled.
    const double t = static_cast<double>(start) / rate;
    const double output = t >= 0.25 ? 0.0 : 5.0 + (0.0 - 5.0) * (t / 0.25);
    const double mic = t <= 0.1 ? 2.0 : t >= 0.5 ? 10.0 : 2.0 + 8.0 * ((t - 0.1) / 0.4);
    fx->SetPlainValue(TORVA::kOutput, output);
    fx->SetPlainValue(TORVA::kMic, mic);
    // Split the interleaved input into two planar buffers. Process then works in place through io.
    for (int f = 0; f < block; ++f) {
      l[f] = in.samples[2 * (start + f)];
      rr[f] = in.samples[2 * (start + f) + 1];
    }
    double* io[2] = {l.data(), rr.data()};
    fx->Process(io, io, block);
    for (int f = 0; f < block; ++f) {
      // Exact equality: the same code fed the same values must give the same doubles.
      ASSERT_EQ(out.samples[2 * (start + f)], l[f]) << start + f;
      ASSERT_EQ(out.samples[2 * (start + f) + 1], rr[f]) << start + f;
    }
  }
  // Output ramps to 0 by 0.25 s and the gain glides after it: silence at the end.
  EXPECT_LT(std::fabs(out.samples.back()), 1e-3);
}

// A new instance glides every control up from 0; by default the renderer
// first runs silence until they rest, as a host does before playback, so
// the output no longer depends on the preroll. --preroll 0 is the cold start
// of a new instance, as the renderer ran before.
TEST_F(RenderCli, PrerollSettlesTheControlsBeforeTheFirstFrame) {
  // 4800 frames is 0.1 s at 48 kHz.
  const int rate = 48000, frames = 4800;
  const Audio in = Noise(2, rate, frames, kWavDouble, 60);
  Write("in.wav", in);
  // The default preroll and a preroll of 20 must agree to 1e-9, since the controls have settled
  // either way. A preroll of 0 gives the cold render.
  ASSERT_EQ(Run({Path("in.wav"), Path("default.wav")}).status, 0);
  ASSERT_EQ(Run({"--preroll", "20", Path("in.wav"), Path("long.wav")}).status, 0);
  ASSERT_EQ(Run({"--preroll", "0", Path("in.wav"), Path("cold.wav")}).status, 0);
  const Audio settled = Read("default.wav"), longer = Read("long.wav"), cold = Read("cold.wav");
  ASSERT_EQ(settled.Frames(), frames);
  ASSERT_EQ(longer.Frames(), frames);
  for (size_t i = 0; i < settled.samples.size(); ++i) {
    ASSERT_NEAR(settled.samples[i], longer.samples[i], 1e-9) << i;
  }

  // The cold start is today's new instance, bit for bit.
  std::unique_ptr<TORVA> fx(static_cast<TORVA*>(CreatePluginInstance(nullptr)));
  // Processed in chunks of 512: nine full chunks, then a last one of 4800 - 4608 = 192 frames.
  ASSERT_TRUE(fx->Prepare(rate, 512, 2));
  // A fresh instance's values, set before any processing, as the cold render starts.
  const double defaults[5] = {0.0, 5.0, 5.0, 5.0, 1.0};
  for (int i = 0; i < 5; ++i) fx->SetPlainValue(i, defaults[i]);
  std::vector<double> l(frames), r(frames);
  for (int f = 0; f < frames; ++f) {
    l[f] = in.samples[2 * f];
    r[f] = in.samples[2 * f + 1];
  }
  for (int start = 0; start < frames; start += 512) {
    double* io[2] = {l.data() + start, r.data() + start};
    fx->Process(io, io, std::min(512, frames - start));
  }
  for (int f = 0; f < frames; ++f) {
    ASSERT_EQ(cold.samples[2 * f], l[f]) << f;
    ASSERT_EQ(cold.samples[2 * f + 1], r[f]) << f;
  }
  // ... which fades in: its first 10 ms carry a small part of the energy the
  // settled output has there.
  double coldEnergy = 0.0, settledEnergy = 0.0;
  // 2 * 480 interleaved values are the first 480 frames, 10 ms at 48 kHz, on both channels.
  for (int i = 0; i < 2 * 480; ++i) {
    coldEnergy += cold.samples[i] * cold.samples[i];
    settledEnergy += settled.samples[i] * settled.samples[i];
  }
  EXPECT_LT(coldEnergy, 0.1 * settledEnergy);
}

// With no input file, the renderer writes its own demo signal as the output, and a dry copy named
// with -dry before the extension. With --response it also writes an SVG plot.
TEST_F(RenderCli, DemoWritesProcessedAndDrySignalAndAPlot) {
  const RunResult r = Run({"--tail", "0.5", "--response", Path("plot.svg"), Path("demo-cab.wav")});
  ASSERT_EQ(r.status, 0) << r.err;
  const Audio wet = Read("demo-cab.wav"), dry = Read("demo-cab-dry.wav");
  EXPECT_EQ(wet.rate, 48000);
  EXPECT_EQ(dry.rate, 48000);
  ASSERT_GT(dry.Frames(), 48000 * 3);
  // The 0.5 s tail at 48 kHz adds 24000 frames to the wet file only.
  EXPECT_EQ(wet.Frames(), dry.Frames() + 24000);
  double peak = 0.0;
  for (double s : dry.samples) peak = std::max(peak, std::fabs(s));
  EXPECT_GT(peak, 0.1);
  EXPECT_LE(peak, 1.0);
  const std::string svg = ReadFile(Path("plot.svg"));
  EXPECT_EQ(svg.rfind("<svg", 0), 0u);
  EXPECT_NE(svg.find("Frequency (Hz)"), std::string::npos);
  EXPECT_NE(svg.find("Magnitude (dB)"), std::string::npos);
  EXPECT_NE(svg.find(">1k<"), std::string::npos);
  EXPECT_EQ(std::count(svg.begin(), svg.end(), '\n') > 20, true);
  size_t curves = 0;
  // Counts the <path elements; the plot must hold exactly two curves.
  for (size_t at = svg.find("<path"); at != std::string::npos; at = svg.find("<path", at + 1))
    ++curves;
  EXPECT_EQ(curves, 2u);
  // "</svg>\n" is 7 characters, so the file must end with the closing tag and a single newline.
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");

  // FLAC holds no float samples: the demo goes there as 24-bit integers.
  ASSERT_EQ(Run({Path("demo.flac")}).status, 0);
  EXPECT_EQ(Read("demo.flac").format, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
  // Without --tail the demo's length equals the dry signal's.
  EXPECT_EQ(Read("demo.flac").Frames(), dry.Frames());
}

// --help must print every option, the usage form and an examples section on stdout; --version must
// print exactly one line.
TEST_F(RenderCli, HelpAndVersion) {
  const RunResult help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* word : {"--mic", "--automate", "--response", "--response-sweep",
                           "--impulse-response", "--rate", "--length", "--normalize", "--bits",
                           "--tail", "--preroll", "[INPUT] OUTPUT", "Examples:"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  const RunResult version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "torva-render 1.0.0\n");
}

}  // namespace
