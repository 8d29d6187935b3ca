#pragma once
#include <cstdint>

#include "dspmath/DoubleDouble.h"
#include "dspmath/DspMath.h"
#include "effect/dsp/BilinearMatrix.h"
#include "effect/dsp/DirectForm.h"

// How a section is realised at a given rate. Both run the same difference
// equation on the same bilinear image of the same analog prototype; they
// differ in the precision its coefficients, accumulator and output history
// are carried in.
enum class SectionRealisation {
  kDirect,    // plain doubles: the reference rounding, bit for bit
  kExtended,  // double-double (about 106 bits) where plain doubles lose the poles
};

// The highest rate run in plain doubles. Up to here the sections keep the
// reference model's rounding bit for bit, at every rate a converter offers up
// to 192 kHz, where the smallest denominator margin at z = 1 (below) is still
// about 20 units of double rounding. At 384 kHz it is below one: the
// character section's slowest pole is then placed by rounding (its impulse
// response's tail measurably off), and from about 600 kHz it diverges.
constexpr double kDirectRealisationMaxRate = 192000.0;

inline SectionRealisation RealisationForRate(double fs) {
  return fs > kDirectRealisationMaxRate ? SectionRealisation::kExtended
                                        : SectionRealisation::kDirect;
}

// Where the table numbers come from. Each section's tables are the cabinet's
// voicing as designed: the analog transfer function
//   H(s) = sum_k (B_k / 2^k) s^k / sum_k (A_k / 2^k) s^k,   s in rad/s,
// whose coefficients are polynomials in the controls p and q. They are kept
// digit for digit as exact double constants; nothing here refits or derives
// them, and the reference model (tests/common/oracle) reads the same tables.
// The 2^k is the 2 of the bilinear map s = 2·fs·(1 − z⁻¹)/(1 + z⁻¹) folded
// in, so that a[j] and b[j] are plain sums of M[j][k]·A_k·fs^k. No
// prewarping: responses near Nyquist are compressed, as at design time.
//
// How they are conditioned. The entries span 1e-41 to 1e-6 because s^k is in
// rad/s; multiplied by fs^k they come out of order 1 at audio rates (a[0] is
// 0.34 to 0.68 at 48 kHz), so a[] and b[] need no rescaling, and a[0] is not
// normalised to 1: one division per sample costs no more than normalising
// 2N + 1 coefficients and keeps the reference's rounding. The sums run in
// ascending k, smallest terms first. Every B_0 is 0 and every column k >= 1 of
// M sums to 0, so the numerator sums to 0 (no gain at DC) up to rounding
// alone. The denominator's value at z = 1 is 2^N·A_0, tiny beside its
// coefficients. Its smallest value relative to sum |a[j]| over the controls
// the signal path reaches, by rate:
//                48 kHz   192 kHz  384 kHz  768 kHz  2 MHz    8 MHz    64 MHz
//   character    7e-11    4e-15    3e-17    3e-19    3e-22    2e-26    1e-32
//   size         8e-7     1e-8     2e-9     2e-10    1e-11    2e-13    3e-16
//   mic          2e-11    2e-14    6e-16    2e-17    2e-19    2e-22    5e-27
// falling as fs^-N. Once it nears double rounding (1e-16) the poles closest to
// DC are set by rounding rather than by the tables, so above
// kDirectRealisationMaxRate the same sums, accumulator and output history run
// in double-double (rounding about 5e-32): at 8 MHz the character section
// keeps a margin of some 4e5 units of it. For p and q in 0..1 and any
// positive fs, a[0] is positive.
//
// One recursive section of order N: the bilinear image of an analog transfer
// function whose s^k coefficients are polynomials in the controls p and q.
// Terms supplies kOrder and the tables kA/kB, indexed [k][SectionTerm].
//
// Plain data owned by value; allocates nothing. Coefficients are recomputed
// only when the sample rate or a control differs in any bit from the last
// call, which yields exactly the doubles a fresh computation would.
template <class Terms>
struct FilterSection {
  static constexpr int N = Terms::kOrder;

  double a[N + 1] = {};  // a[0] is not normalised to 1
  double b[N + 1] = {};
  double x[N] = {};  // x[i]: input i + 1 samples ago
  double y[N] = {};  // y[i]: output i + 1 samples ago (its high part, extended)

  // Audio thread, under the processing lock, like every member. Replaces a[]
  // and b[]; the histories stay as they are but for the restart below. A new
  // rate also picks the realisation, so the per-sample path never decides it
  // anew.
  void UpdateCoefficients(double fs, double p, double q) {
    UpdateCoefficients(fs, p, q, RealisationForRate(fs));
  }

  // The same with the realisation named whatever the rate, to compare the
  // two where both are sound.
  void UpdateCoefficients(double fs, double p, double q, SectionRealisation realisation) {
    if (dspmath::BitsOf(fs) != fsBits_ || realisation != realisation_) {
      // A history sampled at another rate is, at the new one, a state far
      // off the filter's path. In the extended realisation the poles sit so
      // close to z = 1 that such a state rings for seconds at up to 1e9
      // (measured from 1,234.5678 Hz to 1,234,567.8 Hz), so a rate change
      // into, out of or within it restarts the section from silence, as a
      // new one. Between direct rates the history carries on.
      if (fsBits_ != kNever && (realisation == SectionRealisation::kExtended ||
                                realisation_ == SectionRealisation::kExtended)) {
        ClearHistory();
      }
      fsBits_ = dspmath::BitsOf(fs);
      realisation_ = realisation;
      if (realisation_ == SectionRealisation::kDirect) {
        fsPower_.Set(fs);
      } else {
        // fs is exact, each power and each M[j][k]·fs^k carries 106 bits.
        constexpr auto& M = BilinearMatrix<N>::kM;
        Dd power{1.0, 0.0};
        for (int k = 0; k <= N; ++k) {
          for (int j = 0; j <= N; ++j) weight_[j][k] = dspmath::Mul(power, M[j][k]);
          power = dspmath::Mul(power, fs);
        }
      }
    } else if (dspmath::BitsOf(p) == pBits_ && dspmath::BitsOf(q) == qBits_) {
      return;
    }
    pBits_ = dspmath::BitsOf(p);
    qBits_ = dspmath::BitsOf(q);

    if (realisation_ == SectionRealisation::kDirect) {
      DirectFormCoefficients<Terms>(fsPower_, p, q, a, b);
      return;
    }
    const ControlTerms<double> controls(p, q);
    double analogA[N + 1];
    double analogB[N + 1];
    direct_form::AnalogSums<Terms>(controls, analogA, analogB, std::make_index_sequence<N + 1>());
    ExtendedCoefficients(analogA, analogB);
  }

  SectionRealisation Realisation() const { return realisation_; }

  // Every history entry added up: finite exactly when each entry is (short
  // of an overflow far beyond anything a working filter holds). Costs 2N
  // additions, so it can be checked once per block.
  double HistorySum() const {
    double sum = 0.0;
    for (int i = 0; i < N; ++i) sum += x[i] + y[i] + yLow_[i];
    return sum;
  }

  // Silence in the histories, as in a new section; the coefficients stay.
  void ClearHistory() {
    for (int i = 0; i < N; ++i) {
      x[i] = 0.0;
      y[i] = 0.0;
      yLow_[i] = 0.0;
    }
  }

  double ProcessSample(double in) {
    return realisation_ == SectionRealisation::kDirect ? ProcessDirect(in) : ProcessExtended(in);
  }

 private:
  using Dd = dspmath::Dd;

  // The same sums in double-double: the weights M[j][k]·fs^k and every
  // partial sum keep 106 bits, so a[] and b[] hold the denominator's margin
  // at z = 1 (down to 1e-21 of sum |a| at 2 MHz) and the numerator's zero at
  // DC to about 1e-31. The error of each step is a unit of 2^-104 of the
  // terms, which is all the recursion needs, so the cheaper sum serves.
  void ExtendedCoefficients(const double (&analogA)[N + 1], const double (&analogB)[N + 1]) {
    Dd wideA[N + 1];
    Dd wideB[N + 1];
    for (int j = 0; j <= N; ++j) {
      wideA[j] = {0.0, 0.0};
      wideB[j] = {0.0, 0.0};
    }
    for (int k = 0; k <= N; ++k) {
      for (int j = 0; j <= N; ++j) {
        wideA[j] = dspmath::AddSmall(wideA[j], dspmath::Mul(weight_[j][k], analogA[k]));
        wideB[j] = dspmath::AddSmall(wideB[j], dspmath::Mul(weight_[j][k], analogB[k]));
      }
    }
    for (int j = 0; j <= N; ++j) {
      a[j] = wideA[j].hi;
      aLow_[j] = wideA[j].lo;
      b[j] = wideB[j].hi;
      bLow_[j] = wideB[j].lo;
    }
    // One reciprocal per update instead of a double-double division per
    // sample; a[0] is positive for every control and rate.
    const Dd inverse = dspmath::Div({1.0, 0.0}, wideA[0]);
    inverseA0_ = inverse.hi;
    inverseA0Low_ = inverse.lo;
  }

  double ProcessDirect(double in) { return DirectFormStep<N>(a, b, x, y, in); }

  // The same difference equation with the accumulator and the output
  // history in double-double: near z = 1 the terms cancel to about 1e-21 of
  // their size at 2 MHz, and the history must keep what survives. Inputs
  // are plain doubles and stay exact.
  double ProcessExtended(double in) {
    Dd acc = dspmath::Mul(Dd{b[0], bLow_[0]}, in);
    for (int i = 1; i <= N; ++i)
      acc = dspmath::Add(acc, dspmath::Mul(Dd{b[i], bLow_[i]}, x[i - 1]));
    for (int i = 1; i <= N; ++i) {
      const Dd feedback = dspmath::Mul(Dd{a[i], aLow_[i]}, Dd{y[i - 1], yLow_[i - 1]});
      acc = dspmath::Add(acc, dspmath::Negate(feedback));
    }
    const Dd out = dspmath::Mul(acc, Dd{inverseA0_, inverseA0Low_});
    for (int i = N - 1; i > 0; --i) {
      x[i] = x[i - 1];
      y[i] = y[i - 1];
      yLow_[i] = yLow_[i - 1];
    }
    x[0] = in;
    y[0] = out.hi;
    yLow_[0] = out.lo;
    return out.hi;
  }

  // A quiet NaN pattern no real control or rate can have: the first call
  // always computes.
  static constexpr uint64_t kNever = 0x7ff8dead0000beefULL;
  uint64_t fsBits_ = kNever;
  uint64_t pBits_ = kNever;
  uint64_t qBits_ = kNever;
  SectionRealisation realisation_ = SectionRealisation::kDirect;
  RatePowers fsPower_;
  // Extended realisation only: M[j][k]·fs^k, the low parts of a[], b[] and
  // y[], and 1 / a[0], in double-double.
  Dd weight_[N + 1][N + 1] = {};
  double aLow_[N + 1] = {};
  double bLow_[N + 1] = {};
  double yLow_[N] = {};
  double inverseA0_ = 0.0;
  double inverseA0Low_ = 0.0;
};
