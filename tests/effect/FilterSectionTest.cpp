#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <complex>
#include <random>
#include <ostream>
#include <string>
#include <vector>

#include "dspmath/Double2.h"
#include "effect/dsp/CharacterFilter.h"
#include "effect/dsp/DcBlocker.h"
#include "effect/dsp/MicFilter.h"
#include "effect/dsp/OnePoleSmoother.h"
#include "effect/dsp/SizeFilter.h"
#include "framework/plugbase/HostLimits.h"
#include "tests/common/oracle/OracleSection.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

template <class Section>
double GainDb(const Section& s, double fs, double hz) {
  const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * hz / fs);
  std::complex<double> num = 0.0, den = 0.0, zj = 1.0;
  for (int j = 0; j <= Section::N; ++j) {
    num += s.b[j] * zj;
    den += s.a[j] * zj;
    zj *= z1;
  }
  return 20.0 * std::log10(std::abs(num / den));
}

template <class Section>
Section Updated(double fs, double p, double q) {
  Section s;
  s.UpdateCoefficients(fs, p, q);
  return s;
}

// Relative agreement to `digits` significant digits.
void ExpectSignificant(double expected, double actual, double digits) {
  EXPECT_NEAR(actual, expected, std::fabs(expected) * std::pow(10.0, 1.0 - digits))
      << "expected " << expected;
}

TEST(BilinearMatrix, RowsAreTheExpandedPolynomials) {
  const double n3[4][4] = {{1, 1, 1, 1}, {3, 1, -1, -3}, {3, -1, -1, 3}, {1, -1, 1, -1}};
  for (int j = 0; j < 4; ++j) {
    for (int k = 0; k < 4; ++k) EXPECT_EQ(BilinearMatrix<3>::kM[j][k], n3[j][k]) << j << "," << k;
  }
  const double n7row1[8] = {7, 5, 3, 1, -1, -3, -5, -7};
  const double binomial7[8] = {1, 7, 21, 35, 35, 21, 7, 1};
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(BilinearMatrix<7>::kM[1][k], n7row1[k]);
    EXPECT_EQ(BilinearMatrix<7>::kM[0][k], 1.0);
    EXPECT_EQ(BilinearMatrix<7>::kM[k][0], binomial7[k]);
  }
  for (int j = 0; j <= 5; ++j) {
    for (int k = 0; k <= 5; ++k) {
      EXPECT_EQ(BilinearMatrix<5>::kM[j][k], OracleSection::BilinearEntry(5, j, k));
    }
  }
}

TEST(FilterSection, SizeCoefficientsAt48k) {
  const SizeFilter s = Updated<SizeFilter>(48000.0, 0.18, 0.5);
  const double a[] = {0.3730111866, -1.074123708, 1.029667636, -0.3285490004};
  const double b[] = {0.3696210022, -1.068423072, 1.027983137, -0.3291810676};
  for (int j = 0; j <= 3; ++j) {
    ExpectSignificant(a[j], s.a[j], 10);
    ExpectSignificant(b[j], s.b[j], 10);
  }
  EXPECT_NEAR(GainDb(s, 48000.0, 100.0), 2.46, 0.005);
  EXPECT_NEAR(GainDb(s, 48000.0, 1000.0), -0.03, 0.005);
}

TEST(FilterSection, MicAndCharacterCoefficientsAt48k) {
  // The controls the defaults produce: m = 0.15, s = 0.5.
  const MicFilter mic = Updated<MicFilter>(48000.0, 0.15, 0.5 / 3.0 + 0.15);
  ExpectSignificant(0.3438806806, mic.a[0], 10);
  ExpectSignificant(0.4513881837, mic.b[0], 10);
  EXPECT_NEAR(GainDb(mic, 48000.0, 1000.0), 10.17, 0.005);

  const CharacterFilter ch = Updated<CharacterFilter>(48000.0, 0.5, 1.0 - (0.5 / 3.0 + 0.15));
  ExpectSignificant(0.6783694915, ch.a[0], 10);
  ExpectSignificant(0.002599584795, ch.b[0], 10);
  EXPECT_NEAR(GainDb(ch, 48000.0, 1000.0), -2.91, 0.005);
}

// Magnitudes at 44.1 kHz, rounded to 0.1 dB.
struct ResponseCase {
  const char* section;
  double p, q;
  double db[5];  // 100 Hz, 600 Hz, 3 kHz, 8 kHz, 16 kHz
};

void PrintTo(const ResponseCase& c, std::ostream* os) {
  *os << c.section << " p=" << c.p << " q=" << c.q;
}

class SectionResponse : public ::testing::TestWithParam<ResponseCase> {};

TEST_P(SectionResponse, MatchesTheVoicingAt44k1) {
  const ResponseCase& c = GetParam();
  const double hz[5] = {100, 600, 3000, 8000, 16000};
  for (int i = 0; i < 5; ++i) {
    double db = 0.0;
    const std::string name = c.section;
    if (name == "character")
      db = GainDb(Updated<CharacterFilter>(44100.0, c.p, c.q), 44100.0, hz[i]);
    if (name == "size") db = GainDb(Updated<SizeFilter>(44100.0, c.p, c.q), 44100.0, hz[i]);
    if (name == "mic") db = GainDb(Updated<MicFilter>(44100.0, c.p, c.q), 44100.0, hz[i]);
    EXPECT_NEAR(db, c.db[i], 0.051) << c.section << " at " << hz[i] << " Hz";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Voicing, SectionResponse,
    ::testing::Values(ResponseCase{"character", 0.5, 0.6833, {-1.3, -4.3, 1.3, -20.5, -66.4}},
                      ResponseCase{"character", 0.0, 0.6833, {-2.0, -14.2, 0.6, -19.5, -65.4}},
                      ResponseCase{"character", 1.0, 0.6833, {0.0, 0.3, 2.2, -19.1, -65.4}},
                      ResponseCase{"size", 0.18, 0.5, {2.5, 0.0, 0.0, 0.0, 0.0}},
                      ResponseCase{"size", 0.10, 0.0, {-19.7, -2.8, -0.9, -0.4, -0.3}},
                      ResponseCase{"size", 0.26, 1.0, {2.8, 0.1, 0.0, 0.0, 0.0}},
                      ResponseCase{"mic", 0.15, 0.3167, {7.6, 10.5, 7.8, 2.8, -0.3}},
                      ResponseCase{"mic", 0.5, 0.6667, {15.7, 19.8, 9.0, 2.3, -0.4}}),
    [](const ::testing::TestParamInfo<ResponseCase>& info) {
      return std::string(info.param.section) + std::to_string(info.index);
    });

// Over the whole control square and at several rates: the numerator sums to
// zero (no gain at DC), a[0] stays positive (also when p = 0 drops the top
// analog term), and the coefficients are the reference model's, bit for bit
// (the model taking its powers of the rate from the product's math).
template <class Section>
void CheckGrid(OracleSection (*makeOracle)(const OracleMath&)) {
  for (double fs : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0}) {
    for (double p : {0.0, 0.1, 0.18, 0.26, 0.5, 0.77, 1.0}) {
      for (double q : {0.0, 0.1667, 0.3166667, 0.5, 0.6833333, 1.0}) {
        Section s;
        s.UpdateCoefficients(fs, p, q);
        OracleSection o = makeOracle(ProductMath());
        o.UpdateCoefficients(fs, p, q);
        double sum = 0.0, scale = 0.0;
        for (int j = 0; j <= Section::N; ++j) {
          sum += s.b[j];
          scale += std::fabs(s.b[j]);
          ASSERT_EQ(s.a[j], o.A()[j]) << fs << " " << p << " " << q << " a" << j;
          ASSERT_EQ(s.b[j], o.B()[j]) << fs << " " << p << " " << q << " b" << j;
        }
        EXPECT_LE(std::fabs(sum), scale * 1e-12);
        EXPECT_GT(s.a[0], 0.0);
      }
    }
  }
}

TEST(FilterSection, CoefficientsAgreeWithReferenceOverTheControlSquare) {
  CheckGrid<CharacterFilter>(MakeOracleCharacterFilter);
  CheckGrid<SizeFilter>(MakeOracleSizeFilter);
  CheckGrid<MicFilter>(MakeOracleMicFilter);
}

TEST(FilterSection, CoefficientsFollowEveryChangeOfRateOrControl) {
  SizeFilter cached;
  cached.UpdateCoefficients(48000.0, 0.18, 0.5);
  cached.UpdateCoefficients(44100.0, 0.18, 0.5);  // same controls, new rate
  EXPECT_EQ(cached.a[0], Updated<SizeFilter>(44100.0, 0.18, 0.5).a[0]);
  cached.UpdateCoefficients(44100.0, std::nextafter(0.18, 1.0), 0.5);  // one ulp
  const SizeFilter fresh = Updated<SizeFilter>(44100.0, std::nextafter(0.18, 1.0), 0.5);
  for (int j = 0; j <= 3; ++j) {
    EXPECT_EQ(cached.a[j], fresh.a[j]);
    EXPECT_EQ(cached.b[j], fresh.b[j]);
  }
}

// The paths' sections skip the sums when rate and controls are the same bits
// as last time; any change in either lane, or of the rate alone, recomputes.
TEST(FilterSection, PairedCoefficientsFollowEveryChangeOfRateOrControl) {
  using dspmath::Double2;
  using Pair = DirectSection<CharacterTerms, Double2>;
  const double up = std::nextafter(0.4, 1.0);
  struct Step {
    const char* what;
    double fs;
    Double2 p, q;
  };
  const Step steps[] = {
      {"first", 48000.0, Double2(0.4, 0.4), Double2(0.6, 0.6)},
      {"the same again", 48000.0, Double2(0.4, 0.4), Double2(0.6, 0.6)},
      {"a new rate alone", 44100.0, Double2(0.4, 0.4), Double2(0.6, 0.6)},
      {"p one ulp up in the right lane", 44100.0, Double2(0.4, up), Double2(0.6, 0.6)},
      {"q one ulp up in the left lane", 44100.0, Double2(0.4, up),
       Double2(std::nextafter(0.6, 1.0), 0.6)},
      {"back to the first", 48000.0, Double2(0.4, 0.4), Double2(0.6, 0.6)},
  };
  Pair cached;
  RatePowers rate;
  for (const Step& step : steps) {
    rate.Set(step.fs);
    cached.UpdateCoefficients(rate, step.p, step.q);
    RatePowers freshRate;
    freshRate.Set(step.fs);
    Pair fresh;
    fresh.UpdateCoefficients(freshRate, step.p, step.q);
    for (int j = 0; j <= Pair::N; ++j) {
      EXPECT_TRUE(dspmath::SameBits(cached.a[j], fresh.a[j])) << step.what << ", a[" << j << "]";
      EXPECT_TRUE(dspmath::SameBits(cached.b[j], fresh.b[j])) << step.what << ", b[" << j << "]";
    }
  }
}

TEST(FilterSection, HistoriesRunInDirectForm) {
  SizeFilter s;
  s.UpdateCoefficients(48000.0, 0.18, 0.5);
  OracleSection o = MakeOracleSizeFilter();
  o.UpdateCoefficients(48000.0, 0.18, 0.5);
  // An impulse, then a step: the product and the plain form agree exactly.
  for (int i = 0; i < 2000; ++i) {
    const double x = i == 0 ? 1.0 : (i > 1000 ? 0.25 : 0.0);
    ASSERT_EQ(s.ProcessSample(x), o.ProcessSample(x)) << i;
  }
}

// A section is linear and time-invariant, as its transfer function assumes:
// a delayed, scaled impulse gives the delayed, scaled response, and a sine
// settles at the magnitude the coefficients' response gives at its frequency.
TEST(FilterSection, ProcessingFollowsTheTransferFunction) {
  constexpr double fs = 48000.0;
  std::vector<double> response;
  {
    SizeFilter s;
    s.UpdateCoefficients(fs, 0.18, 0.5);
    for (int i = 0; i < 400; ++i) response.push_back(s.ProcessSample(i == 0 ? 1.0 : 0.0));
  }
  SizeFilter delayed;
  delayed.UpdateCoefficients(fs, 0.18, 0.5);
  for (int i = 0; i < 400; ++i) {
    const double y = delayed.ProcessSample(i == 7 ? -0.5 : 0.0);
    ASSERT_EQ(y, i < 7 ? 0.0 : -0.5 * response[i - 7]) << i;
  }
  for (double hz : {101.0, 997.0}) {
    SizeFilter s;
    s.UpdateCoefficients(fs, 0.18, 0.5);
    double peak = 0.0;
    for (int i = 0; i < 2 * 48000; ++i) {
      const double y = s.ProcessSample(std::sin(2.0 * kPi * hz * i / fs));
      if (i >= 48000) peak = std::max(peak, std::fabs(y));
    }
    EXPECT_NEAR(20.0 * std::log10(peak), GainDb(s, fs, hz), 0.01) << hz << " Hz";
  }
}

// The corners of each section's control square that the signal path can
// reach: character p = c, q = 1 - (s/3 + m); size p = k, q = s; mic p = m,
// q = s/3 + m; with c and s in 0..1, m in 0.15..0.5 and k in 0.10..0.26.
struct Corners {
  double p[2];
  double q[2];
};
constexpr Corners kCharacterCorners{{0.0, 1.0}, {1.0 - (1.0 / 3.0 + 0.5), 0.85}};
constexpr Corners kSizeCorners{{0.10, 0.26}, {0.0, 1.0}};
constexpr Corners kMicCorners{{0.15, 0.5}, {0.15, 1.0 / 3.0 + 0.5}};

// Impulse response and full-scale noise through a fresh section: finite
// throughout, the impulse's last quarter well below its peak, the noise's
// peak within the sections' gain.
template <class Section>
void ExpectStableAt(double fs, const Corners& c) {
  constexpr int kFrames = 200000;
  for (double p : c.p) {
    for (double q : c.q) {
      SCOPED_TRACE(testing::Message() << "fs " << fs << " p " << p << " q " << q);
      Section impulse;
      impulse.UpdateCoefficients(fs, p, q);
      ASSERT_EQ(impulse.Realisation(), RealisationForRate(fs));
      double peak = 0.0, tail = 0.0;
      for (int i = 0; i < kFrames; ++i) {
        const double y = impulse.ProcessSample(i == 0 ? 1.0 : 0.0);
        ASSERT_TRUE(std::isfinite(y)) << i;
        double& window = i < kFrames * 3 / 4 ? peak : tail;
        window = std::max(window, std::fabs(y));
      }
      EXPECT_LT(tail, peak * 1e-2);
      Section noise;
      noise.UpdateCoefficients(fs, p, q);
      std::mt19937 rng(3);
      std::uniform_real_distribution<double> fullScale(-1.0, 1.0);
      double noisePeak = 0.0;
      for (int i = 0; i < kFrames; ++i) {
        const double y = noise.ProcessSample(fullScale(rng));
        ASSERT_TRUE(std::isfinite(y)) << i;
        noisePeak = std::max(noisePeak, std::fabs(y));
      }
      EXPECT_LT(noisePeak, 30.0);
    }
  }
}

// Plain doubles lose these sections' poles from about 500 kHz; the extended
// realisation keeps them up to the highest rate a host may ask for.
TEST(FilterSection, StableAtTheTopRatesAtEveryControlCorner) {
  for (double fs : {1234567.8, 2.0e6, kMaxSampleRate}) {
    ExpectStableAt<CharacterFilter>(fs, kCharacterCorners);
    ExpectStableAt<SizeFilter>(fs, kSizeCorners);
    ExpectStableAt<MicFilter>(fs, kMicCorners);
  }
}

// Both realisations are the same transfer function: at ordinary rates,
// where plain doubles are sound, the impulse responses agree at every corner
// to the direct form's rounding, which grows about a hundredfold per
// doubling of the rate (worst 5e-10 of the peak at 48 kHz, 3e-8 at 96 kHz,
// 1e-6 at 192 kHz).
template <class Section>
void ExpectRealisationsAgree(double fs, double tolerance, const Corners& c) {
  for (double p : c.p) {
    for (double q : c.q) {
      SCOPED_TRACE(testing::Message() << "fs " << fs << " p " << p << " q " << q);
      Section d, e;
      d.UpdateCoefficients(fs, p, q);
      e.UpdateCoefficients(fs, p, q, SectionRealisation::kExtended);
      ASSERT_EQ(d.Realisation(), SectionRealisation::kDirect);
      ASSERT_EQ(e.Realisation(), SectionRealisation::kExtended);
      double peak = 0.0, worst = 0.0;
      for (int i = 0; i < 20000; ++i) {
        const double x = i == 0 ? 1.0 : 0.0;
        const double yd = d.ProcessSample(x);
        const double ye = e.ProcessSample(x);
        peak = std::max(peak, std::fabs(yd));
        worst = std::max(worst, std::fabs(yd - ye));
      }
      EXPECT_LT(worst, peak * tolerance);
    }
  }
}

TEST(FilterSection, ExtendedRealisationIsTheSameFilter) {
  struct RateCase {
    double fs;
    double tolerance;  // relative to the response's peak
  };
  for (const RateCase& c : {RateCase{48000.0, 1e-8}, RateCase{96000.0, 3e-7}}) {
    ExpectRealisationsAgree<CharacterFilter>(c.fs, c.tolerance, kCharacterCorners);
    ExpectRealisationsAgree<SizeFilter>(c.fs, c.tolerance, kSizeCorners);
    ExpectRealisationsAgree<MicFilter>(c.fs, c.tolerance, kMicCorners);
  }
}

// Between direct rates a rate change keeps the history (nothing resets a
// section); a change into, out of or within the extended realisation starts
// it from silence, since a history from another rate rings there for seconds.
// A cleared section is silent in either.
TEST(FilterSection, RateChangesKeepTheHistoryOnlyBetweenDirectRates) {
  struct Step {
    double fs;
    bool historyKept;
  };
  const Step steps[] = {{44100.0, true},    {kDirectRealisationMaxRate, true},
                        {2.0e6, false},     {kMaxSampleRate, false},
                        {1234567.8, false}, {48000.0, false}};
  CharacterFilter s;
  s.UpdateCoefficients(48000.0, 0.5, 0.68);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.fs);
    s.ProcessSample(1.0);
    s.UpdateCoefficients(step.fs, 0.5, 0.68);
    EXPECT_EQ(s.ProcessSample(0.0) != 0.0, step.historyKept);
  }
  s.ProcessSample(1.0);
  s.ClearHistory();
  EXPECT_EQ(s.HistorySum(), 0.0);
  EXPECT_EQ(s.ProcessSample(0.0), 0.0);
}

// A control glides from where it is to its target without overshoot or
// reversal, by a fixed fraction per step, and comes to rest exactly on the
// target; a smoother with no pole set passes the target straight through.
TEST(OnePoleSmoother, GlidesMonotonicallyAndLandsOnTheTarget) {
  OnePoleSmoother fresh;
  EXPECT_EQ(fresh.Advance(0.7), 0.7);
  EXPECT_TRUE(fresh.IsSettledAt(0.7));

  // The last pole is the one at the highest rate a host may ask for.
  for (double pole : {0.25, 0.9, 0.999869, std::exp(-6.283185307179586 / kMaxSampleRate)}) {
    OnePoleSmoother s;
    s.SetPole(pole);
    s.Advance(0.0);
    for (double target : {1.5, -0.3}) {
      SCOPED_TRACE(pole);
      double previous = s.z;
      const double start = s.z;
      int steps = 0;
      while (!s.IsSettledAt(target)) {
        const double y = s.Advance(target);
        // Rounding may leave the resting point a few units in the last
        // place beyond the target, never more.
        ASSERT_TRUE(target > start ? (y >= previous && y <= target + 1e-9)
                                   : (y <= previous && y >= target - 1e-9))
            << "step " << steps;
        // The remaining distance shrinks by the pole each step.
        if (steps < 20) {
          EXPECT_NEAR(target - y, (target - previous) * pole, 1e-12);
        }
        previous = y;
        ASSERT_LT(++steps, 100000000) << "never settles";
      }
      EXPECT_NEAR(s.z, target, 1e-9);
      EXPECT_EQ(s.Advance(target), s.z);
      EXPECT_FALSE(s.IsSettledAt(target + 0.5));
    }
  }
}

// The DC blocker removes a constant offset and passes the audio band: a DC
// step dies away, a 1 kHz sine keeps its level.
TEST(DcBlocker, RemovesDcAndPassesTheAudioBand) {
  constexpr double fs = 44100.0;
  DcBlocker dc;
  double y = 0.0;
  for (int i = 0; i < 20000; ++i) y = dc.Step(0.5);
  EXPECT_LT(std::fabs(y), 1e-6);

  DcBlocker audio;
  double peak = 0.0;
  for (int i = 0; i < 44100; ++i) {
    const double out = audio.Step(0.25 + std::sin(2.0 * kPi * 1000.0 * i / fs));
    if (i >= 22050) peak = std::max(peak, std::fabs(out));
  }
  EXPECT_NEAR(peak, 1.0, 0.01);
}

}  // namespace
