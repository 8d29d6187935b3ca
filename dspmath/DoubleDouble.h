#pragma once
#include <cstdint>
#include <cstring>

namespace dspmath {

// A value carried as the unevaluated sum hi + lo, |lo| <= ulp(hi) / 2: about
// 106 bits of precision from plain double arithmetic. The error-free steps
// below need every operation rounded on its own, to nearest: the build
// never contracts a product and a sum into a fused multiply-add, and x86-64
// evaluates doubles in SSE2 registers, not in x87 extended precision.
struct Dd {
  double hi;
  double lo;
};

inline uint64_t BitsOf(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

inline double FromBits(uint64_t bits) {
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

inline double Abs(double v) { return FromBits(BitsOf(v) & ~(1ULL << 63)); }

// v with the sign bit of s.
inline double CopySign(double v, double s) {
  return FromBits((BitsOf(v) & ~(1ULL << 63)) | (BitsOf(s) & (1ULL << 63)));
}

// 2^e for -1022 <= e <= 1023.
inline double PowerOfTwo(int e) { return FromBits(static_cast<uint64_t>(e + 1023) << 52); }

// The nearest integer to v (ties to even), for |v| < 2^51.
inline double RoundToInteger(double v) {
  constexpr double kShifter = 0x1.8p52;
  return (v + kShifter) - kShifter;
}

inline Dd Negate(Dd a) { return {-a.hi, -a.lo}; }

// a + b exactly, when |a| >= |b| or a is 0.
inline Dd FastTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// a + b exactly, whatever their magnitudes.
inline Dd TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// a * b exactly (Dekker), while neither the product nor its error term
// leaves the normal range.
inline Dd TwoProd(double a, double b) {
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  const double p = a * b;
  const double ta = kSplitter * a;
  const double ah = ta - (ta - a);
  const double al = a - ah;
  const double tb = kSplitter * b;
  const double bh = tb - (tb - b);
  const double bl = b - bh;
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

// Sum with a relative error of about 2^-104 even when a and b cancel.
inline Dd Add(Dd a, Dd b) {
  Dd s = TwoSum(a.hi, b.hi);
  const Dd t = TwoSum(a.lo, b.lo);
  s = FastTwoSum(s.hi, s.lo + t.hi);
  return FastTwoSum(s.hi, s.lo + t.lo);
}

inline Dd Add(Dd a, double b) {
  const Dd s = TwoSum(a.hi, b);
  return FastTwoSum(s.hi, s.lo + a.lo);
}

// Sum for terms that do not cancel (|b| well below |a|, as in the steps of
// a Horner scheme): the low parts are added once, uncompensated.
inline Dd AddSmall(Dd a, Dd b) {
  const Dd s = TwoSum(a.hi, b.hi);
  return FastTwoSum(s.hi, s.lo + (a.lo + b.lo));
}

inline Dd Mul(Dd a, Dd b) {
  const Dd p = TwoProd(a.hi, b.hi);
  return FastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

inline Dd Mul(Dd a, double b) {
  const Dd p = TwoProd(a.hi, b);
  return FastTwoSum(p.hi, p.lo + a.lo * b);
}

// Exact scaling by 2^e (-1022 <= e <= 1023) while both parts stay normal.
inline Dd Scale(Dd a, int e) {
  const double f = PowerOfTwo(e);
  return {a.hi * f, a.lo * f};
}

// a / b to about 2^-104, from three quotient digits.
inline Dd Div(Dd a, Dd b) {
  const double q1 = a.hi / b.hi;
  Dd r = Add(a, Negate(Mul(b, q1)));
  const double q2 = r.hi / b.hi;
  r = Add(r, Negate(Mul(b, q2)));
  const double q3 = r.hi / b.hi;
  return Add(FastTwoSum(q1, q2), q3);
}

// Ziv's rounding test: hi + lo (|lo| <= ulp(hi) / 2) is within err of the
// exact value. When both ends of that interval round to the same double, that
// double is the correctly rounded result: true, and *out holds it. False
// when a rounding boundary may lie inside (a more precise evaluation decides).
inline bool RoundsSurely(double hi, double lo, double err, double* out) {
  const double low = hi + (lo - err);
  const double high = hi + (lo + err);
  if (low != high) return false;
  *out = low;
  return true;
}

// The double nearest to v · 2^e (ties to even), rounded once: also where the
// result is subnormal, overflows or underflows to zero. v.hi must be normal.
double RoundScaled(Dd v, int e);

}  // namespace dspmath
