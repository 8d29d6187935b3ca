#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>

#include "dspmath/Double2.h"
#include "dspmath/DoubleDouble.h"
#include "dspmath/DspMath.h"
#include "effect/dsp/BilinearMatrix.h"

// Column order of a coefficient table row: the factors of 1, q, p, p·q, p²
// and p²·q. A_k (or B_k) is the sum of the row's six terms.
enum SectionTerm { kTermOne, kTermQ, kTermP, kTermPQ, kTermPP, kTermPPQ, kTermCount };

// The plain-double realisation of a section, for one channel (V = double) or
// two side by side (V = dspmath::Double2), written once: each lane performs
// exactly the reference model's operations in its order, so every lane's
// result is the same bits as the reference. The recursion is sensitive to
// that order: at 48 kHz a single unit in the last place of one coefficient,
// or one multiplication by 1/a[0] in place of the division, moves the output
// by about 1e-9 (the denominator's value at z = 1 is 7e-11 of its
// coefficients' size), far more than the last bit of a sample.

// fs^0 .. fs^kMaxOrder for one sample rate, the correctly rounded powers,
// computed again only when the rate changes in any bit.
struct RatePowers {
  static constexpr int kMaxOrder = 7;
  double power[kMaxOrder + 1] = {};

  void Set(double fs) {
    const uint64_t bits = dspmath::BitsOf(fs);
    if (bits == fsBits_) return;
    fsBits_ = bits;
    for (int k = 0; k <= kMaxOrder; ++k) power[k] = dspmath::PowInt(fs, k);
  }
  // The rate's bits; a NaN no rate can be before the first Set.
  uint64_t Bits() const { return fsBits_; }

 private:
  uint64_t fsBits_ = 0x7ff8dead0000beefULL;  // a NaN no rate can be
};

// The six control terms of a table row: 1, q, p, p·q, p·p and p·p·q.
template <class V>
struct ControlTerms {
  V term[kTermCount];
  ControlTerms(V p, V q) : term{V(1.0), q, p, p * q, p * p, (p * p) * q} {}
};

// The coefficient sums, unrolled at compile time from the tables (a row, a
// matrix entry or a cell that is 0 costs nothing), so a frame's update while
// a control glides is the bare products and sums. Skipping a zero is exact:
// its product is a zero, which leaves a sum that starts at +0 (and so never
// becomes −0) unchanged.
namespace direct_form {

// Row k of the A (or B) table as a compile-time source of cells.
template <class Terms, bool kNumerator, int k>
struct Row {
  static constexpr double At(int t) { return kNumerator ? Terms::kB[k][t] : Terms::kA[k][t]; }
  static constexpr bool Used() {
    for (int t = 0; t < kTermCount; ++t) {
      if (At(t) != 0.0) return true;
    }
    return false;
  }
};

// A_k (or B_k) = t1 + tq·q + tp·p + tpq·(p·q) + tpp·(p·p) + tppq·(p·p·q),
// summed left to right.
template <class R, class V, std::size_t... t>
inline V Analog(const ControlTerms<V>& c, std::index_sequence<t...>) {
  V sum = V(R::At(kTermOne));
  ((R::At(t + 1) != 0.0 ? (void)(sum += V(R::At(t + 1)) * c.term[t + 1]) : (void)0), ...);
  return sum;
}

// Adds column k's terms (M[j][k]·A_k)·fs^k to every a[j] (or b[j]).
template <class Terms, bool kNumerator, int k, class V, std::size_t... j>
inline void AddColumn(const ControlTerms<V>& c, V power, V (&out)[Terms::kOrder + 1],
                      std::index_sequence<j...>) {
  using R = Row<Terms, kNumerator, k>;
  if constexpr (R::Used()) {
    constexpr auto& M = BilinearMatrix<Terms::kOrder>::kM;
    const V analog = Analog<R>(c, std::make_index_sequence<kTermCount - 1>());
    ((M[j][k] != 0.0 ? (void)(out[j] += (V(M[j][k]) * analog) * power) : (void)0), ...);
  }
}

template <class Terms, class V, std::size_t... k>
inline void AddColumns(const RatePowers& fs, const ControlTerms<V>& c, V (&a)[Terms::kOrder + 1],
                       V (&b)[Terms::kOrder + 1], std::index_sequence<k...>) {
  constexpr auto rows = std::make_index_sequence<Terms::kOrder + 1>();
  // k ascending: each a[j] and b[j] sums its terms in the reference's order.
  ((AddColumn<Terms, false, static_cast<int>(k)>(c, V(fs.power[k]), a, rows),
    AddColumn<Terms, true, static_cast<int>(k)>(c, V(fs.power[k]), b, rows)),
   ...);
}

// A_k and B_k for every k.
template <class Terms, class V, std::size_t... k>
inline void AnalogSums(const ControlTerms<V>& c, V (&analogA)[Terms::kOrder + 1],
                       V (&analogB)[Terms::kOrder + 1], std::index_sequence<k...>) {
  constexpr auto terms = std::make_index_sequence<kTermCount - 1>();
  ((analogA[k] = Analog<Row<Terms, false, static_cast<int>(k)>>(c, terms),
    analogB[k] = Analog<Row<Terms, true, static_cast<int>(k)>>(c, terms)),
   ...);
}

}  // namespace direct_form

// a[j] = Σ_k (M[j][k]·A_k)·fs^k and b[j] likewise, k ascending.
template <class Terms, class V>
inline void DirectFormCoefficients(const RatePowers& fs, V p, V q, V (&a)[Terms::kOrder + 1],
                                   V (&b)[Terms::kOrder + 1]) {
  constexpr int N = Terms::kOrder;
  static_assert(N <= RatePowers::kMaxOrder, "a section above the powers kept");
  for (int j = 0; j <= N; ++j) {
    a[j] = V(0.0);
    b[j] = V(0.0);
  }
  direct_form::AddColumns<Terms>(fs, ControlTerms<V>(p, q), a, b,
                                 std::make_index_sequence<N + 1>());
}

// One sample of y = (b1·x1 + b0·x + b2·x2 + … + bN·xN − a1·y1 − … − aN·yN) / a0,
// summed left to right; the histories shift by one.
template <int N, class V>
inline V DirectFormStep(const V (&a)[N + 1], const V (&b)[N + 1], V (&x)[N], V (&y)[N], V in) {
  V acc = b[1] * x[0] + b[0] * in;
  for (int i = 2; i <= N; ++i) acc += b[i] * x[i - 1];
  for (int i = 1; i <= N; ++i) acc -= a[i] * y[i - 1];
  const V out = acc / a[0];
  for (int i = N - 1; i > 0; --i) {
    x[i] = x[i - 1];
    y[i] = y[i - 1];
  }
  x[0] = in;
  y[0] = out;
  return out;
}

// A section in plain doubles for one channel or two at once. Plain data
// owned by value; allocates nothing. The audio thread's, like every member.
template <class Terms, class V>
struct DirectSection {
  static constexpr int N = Terms::kOrder;

  V a[N + 1];
  V b[N + 1];
  V x[N];  // x[i]: input i + 1 samples ago
  V y[N];  // y[i]: output i + 1 samples ago

  DirectSection() {
    for (int j = 0; j <= N; ++j) a[j] = b[j] = V(0.0);
    ClearHistory();
  }

  // The same rate and controls, bit for bit, give the same coefficients:
  // while other controls glide, or at rest, the sums are skipped.
  void UpdateCoefficients(const RatePowers& fs, V p, V q) {
    if (fs.Bits() == rateBits_ && dspmath::SameBits(p, p_) && dspmath::SameBits(q, q_)) return;
    rateBits_ = fs.Bits();
    p_ = p;
    q_ = q;
    DirectFormCoefficients<Terms>(fs, p, q, a, b);
  }
  V ProcessSample(V in) { return DirectFormStep<N>(a, b, x, y, in); }

  void ClearHistory() {
    for (int i = 0; i < N; ++i) x[i] = y[i] = V(0.0);
  }
  // Finite in a lane exactly when that lane's every entry is.
  V HistorySum() const {
    V sum = V(0.0);
    for (int i = 0; i < N; ++i) sum += x[i] + y[i];
    return sum;
  }

  // f(history entry of this, the same entry of `other`), for every entry:
  // moving a channel's state between a pair's lane and a single section.
  template <class W, class F>
  void ZipHistory(DirectSection<Terms, W>& other, F f) {
    for (int i = 0; i < N; ++i) {
      f(x[i], other.x[i]);
      f(y[i], other.y[i]);
    }
  }

 private:
  // What a[] and b[] were computed from; the rate a NaN that neither a rate
  // nor RatePowers before its first Set can be.
  uint64_t rateBits_ = 0x7ff8dead0000f00dULL;
  V p_ = V(0.0), q_ = V(0.0);
};
