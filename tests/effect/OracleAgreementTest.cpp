#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "tests/effect/EffectRig.h"
#include "tests/effect/OracleCabinet.h"

namespace {

struct Settings {
  double mic, size, character, output;
};

// How the effect's output compares with the reference model's, over a run:
// with the product's math the two must agree bit for bit; with the system's
// math (the model as written) within kLiteralTolerance.
struct Agreement {
  long samples = 0;
  long differingFromExact = 0;
  long differingFromLiteral = 0;
  double worstFromExact = 0.0;
  double worstFromLiteral = 0.0;
  // |difference| / max(1, |sample|): where a hot input drives the output far
  // above full scale, a last-bit difference of the math grows with it.
  double worstScaledFromLiteral = 0.0;
  double peak = 0.0;  // the largest output magnitude
};

// The largest difference from the model with the system's C library, where
// the two libraries round a last bit differently, relative to full scale (or
// to the sample where it exceeds full scale).
constexpr double kLiteralTolerance = 1e-12;

// The effect and the reference model side by side, fed the same blocks; the
// model twice, with the product's transcendental functions and with the
// system's.
class SideBySide {
 public:
  SideBySide(double fs, int blockSize)
      : rig_(fs, blockSize), exact_(ProductMath()), literal_(SystemMath()), fs_(fs) {}

  void Set(int index, double plain) {
    rig_.effect->SetPlainValue(index, plain);
    for (OracleCabinet* oracle : {&exact_, &literal_}) {
      switch (index) {
        case TORVA::kMic: oracle->mic = plain; break;
        case TORVA::kSize: oracle->size = plain; break;
        case TORVA::kCharacter: oracle->character = plain; break;
        case TORVA::kOutput: oracle->output = plain; break;
        default: oracle->bypass = plain; break;
      }
    }
  }

  // A host changing the sample rate: it prepares the effect again, which
  // must clear nothing, and the next block runs at the new rate.
  void SetRate(double fs) {
    ASSERT_TRUE(rig_.effect->Prepare(fs, 512, 2));
    fs_ = fs;
  }

  // Runs one block through all three and adds the comparison to `a`.
  void Block(const double* inL, const double* inR, int frames, Agreement* a) {
    std::vector<double> pl(inL, inL + frames), pr(inR, inR + frames);
    double* io[2] = {pl.data(), pr.data()};
    rig_.effect->Process(io, io, frames);
    const double* oin[2] = {inL, inR};
    const std::vector<double>* product[2] = {&pl, &pr};
    for (OracleCabinet* oracle : {&exact_, &literal_}) {
      std::vector<double> ol(frames), orr(frames);
      double* oout[2] = {ol.data(), orr.data()};
      oracle->ProcessBlock(oin, oout, frames, fs_);
      const bool exact = oracle == &exact_;
      long& differing = exact ? a->differingFromExact : a->differingFromLiteral;
      double& worst = exact ? a->worstFromExact : a->worstFromLiteral;
      const std::vector<double>* model[2] = {&ol, &orr};
      for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < frames; ++i) {
          const double p = (*product[c])[i], m = (*model[c])[i];
          if (std::memcmp(&p, &m, sizeof(double)) != 0) ++differing;
          worst = std::max(worst, std::fabs(p - m));
          a->peak = std::max(a->peak, std::fabs(p));
          if (!exact) {
            a->worstScaledFromLiteral = std::max(a->worstScaledFromLiteral,
                                                 std::fabs(p - m) / std::max(1.0, std::fabs(m)));
          }
        }
      }
    }
    a->samples += 2L * frames;
  }

 private:
  EffectRig rig_;
  OracleCabinet exact_;
  OracleCabinet literal_;
  double fs_;
};

// Records the figures against the literal model with the test's result.
void Report(const Agreement& a) {
  ::testing::Test::RecordProperty("samples", std::to_string(a.samples));
  ::testing::Test::RecordProperty("differing_from_literal_model",
                                  std::to_string(a.differingFromLiteral));
  char worst[32];
  std::snprintf(worst, sizeof worst, "%.3g", a.worstFromLiteral);
  ::testing::Test::RecordProperty("largest_difference_from_literal_model", worst);
  std::printf(
      "against the literal model: %ld of %ld samples differ, by at most %s (%.3g of "
      "max(1, |sample|)); output peak %.3g\n",
      a.differingFromLiteral, a.samples, worst, a.worstScaledFromLiteral, a.peak);
}

// Parameters at rest from the first block: the controls still glide up from
// zero and then settle, and through all of it the effect must produce the
// reference's doubles exactly, whatever the block boundaries. One case per
// rate and setting.
class RestingParameters : public ::testing::TestWithParam<int> {};

TEST_P(RestingParameters, MatchTheReference) {
  const Settings cases[] = {{0.0, 5.0, 5.0, 5.0}, {3.7, 8.2, 1.3, 7.0}, {10.0, 0.0, 10.0, 2.0}};
  const double rates[] = {48000.0, 44100.0, 96000.0};
  const int c = GetParam();
  const Settings& s = cases[c];
  const double fs = rates[c];
  SideBySide pair(fs, 512);
  pair.Set(TORVA::kMic, s.mic);
  pair.Set(TORVA::kSize, s.size);
  pair.Set(TORVA::kCharacter, s.character);
  pair.Set(TORVA::kOutput, s.output);
  // Long enough for every smoother to reach its fixed point.
  const int total = static_cast<int>(fs * 3.5);
  const std::vector<double> inL = Noise(total, 20 + c, 1.0), inR = Noise(total, 30 + c, 1.0);
  std::mt19937 rng(40 + c);
  std::uniform_int_distribution<int> blockLength(1, 512);
  Agreement a;
  for (int done = 0; done < total;) {
    const int n = std::min(blockLength(rng), total - done);
    pair.Block(inL.data() + done, inR.data() + done, n, &a);
    done += n;
  }
  Report(a);
  EXPECT_EQ(a.differingFromExact, 0);
  EXPECT_LE(a.worstScaledFromLiteral, kLiteralTolerance);
}

INSTANTIATE_TEST_SUITE_P(OracleAgreement, RestingParameters, ::testing::Values(0, 1, 2));

// The smoothers, sections and DC blockers carry on across rate changes, in a
// glide and at rest, with coefficients for the new rate from its first frame.
TEST(OracleAgreement, RateChangesKeepTheStateBitForBit) {
  SideBySide pair(48000.0, 512);
  pair.Set(TORVA::kSize, 8.0);
  const int total = 4 * 48000;
  const std::vector<double> inL = Noise(total, 70, 1.0), inR = Noise(total, 71, 1.0);
  Agreement a;
  int done = 0;
  auto run = [&](int frames) {
    for (const int end = done + frames; done < end; done += 512) {
      pair.Block(inL.data() + done, inR.data() + done, 512, &a);
    }
  };
  run(512 * 20);  // still gliding up from zero
  pair.SetRate(44100.0);
  run(512 * 300);  // settles at the new rate
  pair.SetRate(96000.0);
  run(512 * 20);
  Report(a);
  EXPECT_EQ(a.differingFromExact, 0);
  EXPECT_LE(a.worstScaledFromLiteral, kLiteralTolerance);
}

// Every parameter moves at every block, bypass flips now and then: the glide
// path must track the reference over 10 s.
TEST(OracleAgreement, TracksTheReferenceUnderFullAutomation) {
  const double fs = 48000.0;
  const int block = 512;
  const int total = static_cast<int>(fs * 10);
  SideBySide pair(fs, block);
  const std::vector<double> inL = Noise(total, 50, 1.0), inR = Noise(total, 51, 1.0);
  std::mt19937 rng(52);
  std::uniform_real_distribution<double> plain(0.0, 10.0);
  Agreement a;
  int blockIndex = 0;
  for (int done = 0; done < total; done += block, ++blockIndex) {
    for (int index = TORVA::kMic; index <= TORVA::kOutput; ++index) pair.Set(index, plain(rng));
    if (blockIndex % 37 == 20) pair.Set(TORVA::kBypass, 0.0);
    if (blockIndex % 37 == 25) pair.Set(TORVA::kBypass, 1.0);
    const int n = std::min(block, total - done);
    pair.Block(inL.data() + done, inR.data() + done, n, &a);
  }
  Report(a);
  EXPECT_LE(a.worstFromExact, 1e-9);
  EXPECT_LE(a.worstFromLiteral, 1e-9);
}

// Bypass flips while everything else rests: the pass-through frames are exact
// copies, and the DC blockers resume where they stood when it was switched off.
TEST(OracleAgreement, BypassTogglesMatchTheReferenceExactly) {
  SideBySide pair(44100.0, 256);
  const int total = 44100;
  const std::vector<double> inL = Noise(total, 60, 1.0), inR = Noise(total, 61, 1.0);
  Agreement a;
  for (int done = 0, k = 0; done < total; done += 256, ++k) {
    if (k % 6 == 2) pair.Set(TORVA::kBypass, 0.0);
    if (k % 6 == 4) pair.Set(TORVA::kBypass, 1.0);
    pair.Block(inL.data() + done, inR.data() + done, std::min(256, total - done), &a);
  }
  Report(a);
  EXPECT_EQ(a.differingFromExact, 0);
  EXPECT_LE(a.worstScaledFromLiteral, kLiteralTolerance);
}

}  // namespace
