#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "tests/effect/EffectRig.h"
#include "tests/common/oracle/OracleCabinet.h"

namespace {

struct Settings {
  double mic, size, character, output;
};

// The reference model's transcendental functions: the product's, with which
// the effect must match the model bit for bit (every other step of the
// arithmetic is pinned down), or the system's C library (the model as
// written), which rounds a last bit differently now and then.
enum class Model { kProductMath, kSystemMath };

std::string ModelName(const ::testing::TestParamInfo<Model>& info) {
  return info.param == Model::kProductMath ? "ProductMath" : "SystemMath";
}

void PrintTo(Model model, std::ostream* os) { *os << ModelName({model, 0}); }

// The model with the system's math is a yardstick where that math rounds
// well (glibc). The Windows runtime's (mingw-w64's x87 sin and pow, msvcrt's
// tanh) misses by far more than a last bit: measured against it the effect
// differs by up to 5e-9 at 44.1 kHz, which is what the product's own math is
// for. There only the bit-for-bit comparison runs.
std::vector<Model> Models() {
#ifdef _WIN32
  return {Model::kProductMath};
#else
  return {Model::kProductMath, Model::kSystemMath};
#endif
}

// How the effect's output compares with the model's over a run.
struct Agreement {
  long samples = 0;
  long differing = 0;
  double worst = 0.0;
  // |difference| / max(1, |sample|): where a hot input drives the output far
  // above full scale, a last-bit difference grows with it.
  double worstScaled = 0.0;
  double peak = 0.0;  // the largest output magnitude
};

// The largest difference from the model with the system's math, relative to
// full scale (or to the sample where that is exceeded).
constexpr double kLiteralTolerance = 1e-12;

// The effect and the reference model side by side, fed the same blocks.
class SideBySide {
 public:
  SideBySide(double fs, int blockSize, Model model)
      : rig_(fs, blockSize),
        oracle_(model == Model::kProductMath ? ProductMath() : SystemMath()),
        fs_(fs) {}

  void Set(int index, double plain) {
    rig_.effect->SetPlainValue(index, plain);
    switch (index) {
      case TORVA::kMic: oracle_.mic = plain; break;
      case TORVA::kSize: oracle_.size = plain; break;
      case TORVA::kCharacter: oracle_.character = plain; break;
      case TORVA::kOutput: oracle_.output = plain; break;
      default: oracle_.bypass = plain; break;
    }
  }

  // A host changing the sample rate: it prepares the effect again, which
  // must clear nothing, and the next block runs at the new rate.
  void SetRate(double fs) {
    ASSERT_TRUE(rig_.effect->Prepare(fs, 512, 2));
    fs_ = fs;
  }

  // Runs one block through both and adds the comparison to `a`.
  void Block(const double* inL, const double* inR, int frames, Agreement* a) {
    std::vector<double> pl(inL, inL + frames), pr(inR, inR + frames);
    std::vector<double> ol(frames), orr(frames);
    double* io[2] = {pl.data(), pr.data()};
    rig_.effect->Process(io, io, frames);
    const double* oin[2] = {inL, inR};
    double* oout[2] = {ol.data(), orr.data()};
    oracle_.ProcessBlock(oin, oout, frames, fs_);
    const std::vector<double>* product[2] = {&pl, &pr};
    const std::vector<double>* model[2] = {&ol, &orr};
    for (int c = 0; c < 2; ++c) {
      for (int i = 0; i < frames; ++i) {
        const double p = (*product[c])[i], m = (*model[c])[i];
        if (std::memcmp(&p, &m, sizeof(double)) != 0) ++a->differing;
        a->worst = std::max(a->worst, std::fabs(p - m));
        a->worstScaled = std::max(a->worstScaled, std::fabs(p - m) / std::max(1.0, std::fabs(m)));
        a->peak = std::max(a->peak, std::fabs(p));
      }
    }
    a->samples += 2L * frames;
  }

 private:
  EffectRig rig_;
  OracleCabinet oracle_;
  double fs_;
};

// With the product's math: identical at every sample. With the system's: the
// figures go with the test's result, and every sample is within tolerance.
void ExpectAgreement(Model model, const Agreement& a) {
  if (model == Model::kProductMath) {
    EXPECT_EQ(a.differing, 0) << "largest difference " << a.worst;
    return;
  }
  char worst[64];
  std::snprintf(worst, sizeof worst, "%.3g (%.3g of max(1, |sample|))", a.worst, a.worstScaled);
  ::testing::Test::RecordProperty("samples", std::to_string(a.samples));
  ::testing::Test::RecordProperty("differing", std::to_string(a.differing));
  ::testing::Test::RecordProperty("largest_difference", worst);
  std::printf("against the model with the system's math: %ld of %ld samples differ, by at most "
              "%s; output peak %.3g\n",
              a.differing, a.samples, worst, a.peak);
  EXPECT_LE(a.worstScaled, kLiteralTolerance);
}

// Parameters at rest from the first block: the controls still glide up from
// zero and then settle, whatever the block boundaries. One case per rate and
// setting.
class RestingParameters : public ::testing::TestWithParam<std::tuple<int, Model>> {};

TEST_P(RestingParameters, MatchTheReference) {
  const Settings cases[] = {{0.0, 5.0, 5.0, 5.0}, {3.7, 8.2, 1.3, 7.0}, {10.0, 0.0, 10.0, 2.0}};
  const double rates[] = {48000.0, 44100.0, 96000.0};
  const int c = std::get<0>(GetParam());
  const Settings& s = cases[c];
  const double fs = rates[c];
  SideBySide pair(fs, 512, std::get<1>(GetParam()));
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
  ExpectAgreement(std::get<1>(GetParam()), a);
}

INSTANTIATE_TEST_SUITE_P(OracleAgreement, RestingParameters,
                         ::testing::Combine(::testing::Values(0, 1, 2),
                                            ::testing::ValuesIn(Models())),
                         [](const ::testing::TestParamInfo<std::tuple<int, Model>>& info) {
                           return ModelName({std::get<1>(info.param), info.index}) + "_" +
                                  std::to_string(std::get<0>(info.param));
                         });

class OracleAgreement : public ::testing::TestWithParam<Model> {};

// The smoothers, sections and DC blockers carry on across rate changes, in a
// glide and at rest, with coefficients for the new rate from its first frame.
TEST_P(OracleAgreement, RateChangesKeepTheState) {
  SideBySide pair(48000.0, 512, GetParam());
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
  ExpectAgreement(GetParam(), a);
}

// Every parameter moves at every block, bypass flips now and then: the glide
// path tracks the reference over 10 s.
TEST_P(OracleAgreement, TracksTheReferenceUnderFullAutomation) {
  const double fs = 48000.0;
  const int block = 512;
  const int total = static_cast<int>(fs * 10);
  SideBySide pair(fs, block, GetParam());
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
  ExpectAgreement(GetParam(), a);
}

// Bypass flips while everything else rests: the pass-through frames are exact
// copies, and the DC blockers resume where they stood when it was switched off.
TEST_P(OracleAgreement, BypassTogglesMatchTheReference) {
  SideBySide pair(44100.0, 256, GetParam());
  const int total = 44100;
  const std::vector<double> inL = Noise(total, 60, 1.0), inR = Noise(total, 61, 1.0);
  Agreement a;
  for (int done = 0, k = 0; done < total; done += 256, ++k) {
    if (k % 6 == 2) pair.Set(TORVA::kBypass, 0.0);
    if (k % 6 == 4) pair.Set(TORVA::kBypass, 1.0);
    pair.Block(inL.data() + done, inR.data() + done, std::min(256, total - done), &a);
  }
  ExpectAgreement(GetParam(), a);
}

INSTANTIATE_TEST_SUITE_P(Models, OracleAgreement, ::testing::ValuesIn(Models()), ModelName);

}  // namespace
