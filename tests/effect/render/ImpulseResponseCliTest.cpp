// --impulse-response: the file a convolution loader gets must sound as the
// cabinet does. A quiet signal, where the waveshaper is linear, convolved
// with the written response must be the renderer's own output.
#include <cmath>

#include "tests/effect/render/RenderCli.h"

namespace {

double Peak(const std::vector<double>& v) {
  double peak = 0.0;
  for (double s : v) peak = std::max(peak, std::fabs(s));
  return peak;
}

TEST_F(RenderCli, ImpulseResponseConvolvedEqualsTheRenderedOutput) {
  const std::vector<std::string> controls = {"--mic",       "3", "--size",   "7",
                                             "--character", "6", "--output", "6.5"};
  for (int rate : {44100, 48000, 96000}) {
    SCOPED_TRACE(rate);
    const std::string tag = std::to_string(rate);
    // 0.1 s of noise at -40 dBFS.
    Audio quiet = Noise(1, rate, rate / 10, SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 70 + rate);
    for (double& s : quiet.samples) s *= 0.02;
    Write("quiet" + tag + ".wav", quiet);

    std::vector<std::string> args = controls;
    for (const std::string& a : {std::string("--impulse-response"), Path("ir" + tag + ".wav"),
                                 std::string("--rate"), tag}) {
      args.push_back(a);
    }
    const RunResult made = Run(args);
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.err, "");
    const Audio ir = Read("ir" + tag + ".wav");
    EXPECT_EQ(ir.rate, rate);
    EXPECT_EQ(ir.channels, 1);  // both channels alike: mono
    EXPECT_EQ(ir.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    ASSERT_GT(ir.Frames(), rate / 100);
    ASSERT_LT(ir.Frames(), rate);

    // The render of the same signal with a tail as long as the response.
    args = controls;
    for (const std::string& a : {std::string("--tail"), std::to_string(1.0 * ir.Frames() / rate),
                                 Path("quiet" + tag + ".wav"), Path("out" + tag + ".wav")}) {
      args.push_back(a);
    }
    const RunResult rendered = Run(args);
    ASSERT_EQ(rendered.status, 0) << rendered.err;
    const Audio out = Read("out" + tag + ".wav");
    const long long frames = quiet.Frames() + ir.Frames() - 1;
    ASSERT_GE(out.Frames(), frames);

    double worst = 0.0;
    for (long long n = 0; n < frames; ++n) {
      double sum = 0.0;
      for (long long k = std::max(0LL, n - ir.Frames() + 1); k <= std::min(n, quiet.Frames() - 1);
           ++k) {
        sum += quiet.samples[k] * ir.samples[n - k];
      }
      worst = std::max(worst, std::fabs(sum - out.samples[n]));
    }
    const double peak = Peak(out.samples);
    ASSERT_GT(peak, 0.005);
    EXPECT_LT(20.0 * std::log10(worst / peak), -100.0) << "dB below the output's peak";
  }
}

// As long as it takes to fall 120 dB below the peak: its last sample is
// still above that, and a longer response (--length) holds nothing above it
// beyond. --normalize only scales; --bits 24 holds the same to 24 bits.
TEST_F(RenderCli, ImpulseResponseLengthLevelAndSamples) {
  ASSERT_EQ(Run({"--size", "2", "--impulse-response", Path("ir.wav")}).status, 0);
  ASSERT_EQ(Run({"--size", "2", "--impulse-response", Path("long.wav"), "--length", "1000"}).status,
            0);
  ASSERT_EQ(Run({"--size", "2", "--impulse-response", Path("norm.wav"), "--normalize"}).status, 0);
  ASSERT_EQ(
      Run({"--size", "2", "--impulse-response", Path("norm24.wav"), "--normalize", "--bits", "24"})
          .status,
      0);
  ASSERT_EQ(Run({"--size", "2", "--impulse-response", Path("short.wav"), "--rate", "96000",
                 "--length", "12.5"})
                .status,
            0);
  const Audio ir = Read("ir.wav"), longer = Read("long.wav"), norm = Read("norm.wav"),
              norm24 = Read("norm24.wav"), shorter = Read("short.wav");

  const double peak = Peak(ir.samples), floor = peak * 1e-6;
  ASSERT_GT(peak, 0.0);
  EXPECT_GE(std::fabs(ir.samples.back()), floor);
  ASSERT_EQ(longer.Frames(), 48000);
  ASSERT_GT(longer.Frames(), ir.Frames());
  for (long long f = 0; f < longer.Frames(); ++f) {
    if (f < ir.Frames()) {
      ASSERT_EQ(longer.samples[f], ir.samples[f]) << f;
    } else {
      ASSERT_LT(std::fabs(longer.samples[f]), floor) << f;
    }
  }

  ASSERT_EQ(norm.Frames(), ir.Frames());
  EXPECT_NEAR(20.0 * std::log10(Peak(norm.samples)), -0.1, 1e-5);
  const double gain = Peak(norm.samples) / peak;
  for (long long f = 0; f < ir.Frames(); ++f) {
    ASSERT_NEAR(norm.samples[f], ir.samples[f] * gain, 1e-6 * Peak(norm.samples)) << f;
  }
  EXPECT_EQ(norm24.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
  ASSERT_EQ(norm24.Frames(), norm.Frames());
  for (long long f = 0; f < norm.Frames(); ++f) {
    ASSERT_NEAR(norm24.samples[f], norm.samples[f], 1.0 / 8388608) << f;
  }
  EXPECT_EQ(shorter.rate, 96000);
  EXPECT_EQ(shorter.Frames(), 1200);
}

}  // namespace
