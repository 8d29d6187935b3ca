#pragma once
#include <emmintrin.h>

#include <cstring>

namespace dspmath {

// Two doubles side by side in one SSE2 register: the left and right channel
// of a stereo signal path, each lane computed with exactly the operations
// (and so the rounding) of the same code on a plain double. SSE2 is part of
// every x86-64 processor, and its lane-wise arithmetic is IEEE's, so the
// results are the same bits on every machine and system. Plain value type;
// any thread.
struct Double2 {
  __m128d v;

  Double2() : v(_mm_setzero_pd()) {}
  explicit Double2(__m128d lanes) : v(lanes) {}
  // Both lanes the same value.
  explicit Double2(double both) : v(_mm_set1_pd(both)) {}
  Double2(double left, double right) : v(_mm_set_pd(right, left)) {}

  double Left() const { return _mm_cvtsd_f64(v); }
  double Right() const { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }
};

inline Double2 operator+(Double2 a, Double2 b) { return Double2(_mm_add_pd(a.v, b.v)); }
inline Double2 operator-(Double2 a, Double2 b) { return Double2(_mm_sub_pd(a.v, b.v)); }
inline Double2 operator*(Double2 a, Double2 b) { return Double2(_mm_mul_pd(a.v, b.v)); }
inline Double2 operator/(Double2 a, Double2 b) { return Double2(_mm_div_pd(a.v, b.v)); }
inline Double2 operator*(Double2 a, double b) { return a * Double2(b); }
inline Double2 operator*(double a, Double2 b) { return Double2(a) * b; }
inline Double2 operator+(Double2 a, double b) { return a + Double2(b); }
inline Double2 operator+(double a, Double2 b) { return Double2(a) + b; }
inline Double2 operator-(Double2 a, double b) { return a - Double2(b); }
inline Double2 operator-(double a, Double2 b) { return Double2(a) - b; }
inline Double2& operator+=(Double2& a, Double2 b) { return a = a + b; }
inline Double2& operator-=(Double2& a, Double2 b) { return a = a - b; }

// The lane-wise helpers the shared kernels (ShaperMath.h) use, with their
// plain-double twins, so one template serves a channel and a pair.
inline Double2 Abs(Double2 a) { return Double2(_mm_andnot_pd(_mm_set1_pd(-0.0), a.v)); }
inline Double2 Min(Double2 a, Double2 b) { return Double2(_mm_min_pd(a.v, b.v)); }
// The sign bit of `sign` on the magnitude of `magnitude`.
inline Double2 CopySign(Double2 magnitude, Double2 sign) {
  const __m128d bit = _mm_set1_pd(-0.0);
  return Double2(_mm_or_pd(_mm_andnot_pd(bit, magnitude.v), _mm_and_pd(bit, sign.v)));
}
// Lanes where a <= b holds (false for NaN): true lanes all ones.
struct Mask2 {
  __m128d v;
};
inline Mask2 LessEqual(Double2 a, Double2 b) { return {_mm_cmple_pd(a.v, b.v)}; }
inline bool All(Mask2 m) { return _mm_movemask_pd(m.v) == 3; }

// Whether two values (a double, or both lanes of a pair) are the same bits:
// a value computed from the same bits again would come out the same.
template <class V>
inline bool SameBits(const V& x, const V& y) {
  return std::memcmp(&x, &y, sizeof(V)) == 0;
}

}  // namespace dspmath
