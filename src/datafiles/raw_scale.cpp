#include "datafiles/raw_scale.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "core/fp.h"

namespace vexal::datafiles {
namespace {

template <class Raw>
Raw raw_at(const uint8_t* p, size_t i) {
  Raw r;
  std::memcpy(&r, p + i * sizeof(Raw), sizeof(Raw));
  return r;
}

template <class Out>
Out scale_one(long double raw, float k0, float k1) {
  long double r = raw * (long double)k1 + (long double)k0;
  if (!std::isfinite(r)) return 0;
  Out o = Out(r);
  return std::isfinite(o) ? o : Out(0);
}

template <class Out>
void extremes(const Out* out, size_t n, Out& hi, Out& lo) {
  for (size_t i = 0; i < n; ++i) {
    hi = out[i] > hi ? out[i] : hi;
    lo = out[i] < lo ? out[i] : lo;
  }
}

#if FLT_EVAL_METHOD == 0
// The vector loops are built twice where the loader can choose at run time: for the baseline
// instruction set and for AVX2 (lanes of four Doubles; no fused multiply-add, so the same values).
#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && !defined(__clang__)
#define VEXAL_WIDE __attribute__((target_clones("avx2", "default")))
#else
#define VEXAL_WIDE
#endif

// A float's bits as an integer that orders as the float does (-0 below +0): the extremes of
// finite floats by integer comparisons, which vectorise.
inline int32_t ordered(float x) {
  int32_t v;
  std::memcpy(&v, &x, sizeof v);
  return v < 0 ? int32_t(uint32_t(v) ^ 0x7FFFFFFFu) : v;
}
inline float from_ordered(int32_t v) {
  v = v < 0 ? int32_t(uint32_t(v) ^ 0x7FFFFFFFu) : v;
  float x;
  std::memcpy(&x, &v, sizeof x);
  return x;
}

// A non-zero value when x is an infinity or not a number: the carry of an exponent of all
// ones into the sign bit. Integer operations, which vectorise.
inline uint64_t not_finite(float x) {
  uint32_t v;
  std::memcpy(&v, &x, sizeof v);
  return ((v & 0x7F800000u) + 0x00800000u) & 0x80000000u;
}
inline uint64_t not_finite(double x) {
  uint64_t v;
  std::memcpy(&v, &x, sizeof v);
  return ((v & 0x7FF0000000000000u) + 0x0010000000000000u) & 0x8000000000000000u;
}
inline uint64_t magnitude_bits(double x) {
  uint64_t v;
  std::memcpy(&v, &x, sizeof v);
  return v << 1;
}

// The scaled values of a block from the sum s = p + b rounded once, with e its exact error
// (s + e = p + b). For a Double result that is the extended-precision value when e = 0. For a
// Single it is, whatever e, unless s lies exactly half-way between two Singles (the error then
// decides the rounding): such values are marked in the result's bit 0 and formed again by the
// caller. Bit 1: a value was not finite in Out. A plain loop that the compiler turns into
// vector code, lane by lane the same operations.
template <class Raw, class Out>
VEXAL_WIDE uint64_t scale_checked(const Raw* raw, size_t n, double a, double b, Out* out) {
  uint64_t err = 0, nf = 0;
  for (size_t i = 0; i < n; ++i) {
    const double p = double(raw[i]) * a;
    const double s = p + b;
    const double bb = s - p;
    const double e = (p - (s - bb)) + (b - bb);
    const Out o = Out(s);
    out[i] = o;
    if constexpr (std::is_same_v<Out, float>) {
      uint64_t sb;
      std::memcpy(&sb, &s, sizeof sb);
      // All ones when s is half-way (the low 29 bits 0x10000000), in shifts that vectorise.
      const uint64_t t = (sb & 0x1FFFFFFFu) ^ 0x10000000u;
      const uint64_t halfway = ((t | (0 - t)) >> 63) - 1;
      err |= magnitude_bits(e) & halfway;
    } else {
      err |= magnitude_bits(e);
    }
    nf |= not_finite(o);
  }
  return uint64_t(err != 0) | uint64_t(nf != 0) << 1;
}

// The same where every sum is known to be exact and finite in Out.
template <class Raw, class Out>
VEXAL_WIDE void scale_plain(const Raw* raw, size_t n, double a, double b, Out* out) {
  for (size_t i = 0; i < n; ++i) out[i] = Out(double(raw[i]) * a + b);
}

// Whether r * a + b is exact and within Out's finite range for every integer r of Raw: every
// product and b are multiples of the lowest set bit among a and b, and a sum below 2^53 times
// that bit is exact.
template <class Raw, class Out>
bool sums_exact(double a, double b) {
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  auto low_bit = [](double x) {
    int e;
    const double m = std::frexp(std::fabs(x), &e);  // x = m * 2^e, m in [0.5, 1)
    const uint64_t bits = uint64_t(std::ldexp(m, 53));
    return e - 53 + __builtin_ctzll(bits);
  };
  int low = INT32_MAX;
  if (a != 0) low = low_bit(a);
  if (b != 0) low = std::min(low, low_bit(b));
  if (low == INT32_MAX) return true;
  const double bound = -double(std::numeric_limits<Raw>::min()) * std::fabs(a) + std::fabs(b);
  return bound < std::ldexp(1.0, low + 53) && bound < double(std::numeric_limits<Out>::max());
}

// The raw extremes of a block of integers or finite floats.
template <class Raw>
VEXAL_WIDE void raw_extremes(const Raw* raw, size_t n, Raw& rmax, Raw& rmin) {
  if constexpr (std::is_same_v<Raw, float>) {
    int32_t hi = ordered(rmax), lo = ordered(rmin);
    for (size_t i = 0; i < n; ++i) {
      const int32_t v = ordered(raw[i]);
      hi = v > hi ? v : hi;
      lo = v < lo ? v : lo;
    }
    rmax = from_ordered(hi), rmin = from_ordered(lo);
  } else {
    Raw hi = rmax, lo = rmin;
    for (size_t i = 0; i < n; ++i) {
      hi = raw[i] > hi ? raw[i] : hi;
      lo = raw[i] < lo ? raw[i] : lo;
    }
    rmax = hi, rmin = lo;
  }
}
#endif

template <class Raw, class Out>
void scale_block(const uint8_t* src, size_t n, float k0, float k1, Out* out, Out& hi, Out& lo) {
#if FLT_EVAL_METHOD == 0
  // For raw integers and floats the product is exact in double, and an error-free sum tells
  // when rounding the double sum gives the extended-precision result (see scale_checked).
  if constexpr (!std::is_same_v<Raw, double>) {
    if (n == 0) return;
    // The block is copied to an aligned array of its type: the raw bytes may sit anywhere.
    constexpr size_t kPart = 2048;
    Raw raw[kPart];
    const double a = k1, b = k0;
    bool exact = true;
    bool plain = false;
    if constexpr (std::is_integral_v<Raw>) plain = sums_exact<Raw, Out>(a, b);
    Raw rmax = raw_at<Raw>(src, 0), rmin = rmax;
    for (size_t at = 0; at < n && exact; at += kPart) {
      const size_t m = std::min(kPart, n - at);
      std::memcpy(raw, src + at * sizeof(Raw), m * sizeof(Raw));
      uint64_t flags = 0;
      if (plain)
        scale_plain(raw, m, a, b, out + at);
      else
        flags = scale_checked(raw, m, a, b, out + at);
      if (flags & 2 || (flags & 1 && !std::is_same_v<Out, float>)) exact = false;
      if (flags & 1 && exact)
        for (size_t i = 0; i < m; ++i) {
          const double p = double(raw[i]) * a, s = p + b;
          uint64_t sb;
          std::memcpy(&sb, &s, sizeof sb);
          if ((sb & 0x1FFFFFFFu) == 0x10000000u) out[at + i] = scale_one<Out>((long double)raw[i], k0, k1);
        }
      raw_extremes(raw, m, rmax, rmin);
    }
    if (exact) {
      // The values are a monotonic function of the raw value (a product, a sum and roundings):
      // the extremes come from the raw extremes.
      Out top = scale_one<Out>((long double)rmax, k0, k1), bottom = scale_one<Out>((long double)rmin, k0, k1);
      if (a < 0) std::swap(top, bottom);
      hi = top > hi ? top : hi;
      lo = bottom < lo ? bottom : lo;
      return;
    }
  }
#endif
  for (size_t i = 0; i < n; ++i) out[i] = scale_one<Out>((long double)raw_at<Raw>(src, i), k0, k1);
  extremes(out, n, hi, lo);
}

template <class Out>
void scale_any(const uint8_t* src, uint8_t width, size_t n, float k0, float k1, Out* out, Out& hi, Out& lo) {
  switch (width) {
    case 1:
      return scale_block<int8_t>(src, n, k0, k1, out, hi, lo);
    case 2:
      return scale_block<int16_t>(src, n, k0, k1, out, hi, lo);
    case 4:
      return scale_block<float>(src, n, k0, k1, out, hi, lo);
    case 8:
      return scale_block<double>(src, n, k0, k1, out, hi, lo);
    default: {
      Out z = scale_one<Out>(0, k0, k1);
      for (size_t i = 0; i < n; ++i) out[i] = z;
      extremes(out, n, hi, lo);
    }
  }
}

template <class Out>
Out narrow_out(double v) {
  if constexpr (std::is_same_v<Out, float>)
    return fp::to_single(v);
  else
    return v;
}

template <class Raw, class Out>
void copy_block(const uint8_t* src, size_t n, Out* out) {
  for (size_t i = 0; i < n; ++i) out[i] = narrow_out<Out>(double(raw_at<Raw>(src, i)));
}

template <class Out>
void copy_any(const uint8_t* src, uint8_t width, size_t n, Out* out) {
  switch (width) {
    case 1:
      return copy_block<int8_t>(src, n, out);
    case 2:
      return copy_block<int16_t>(src, n, out);
    case 4:
      return copy_block<float>(src, n, out);
    case 8:
      return copy_block<double>(src, n, out);
    default:
      for (size_t i = 0; i < n; ++i) out[i] = 0;
  }
}

}  // namespace

bool known_width(uint8_t w) { return w == 1 || w == 2 || w == 4 || w == 8; }

void scale_values(const uint8_t* src, uint8_t w, size_t n, float k0, float k1, float* out, float& hi,
                  float& lo) {
  scale_any(src, w, n, k0, k1, out, hi, lo);
}
void scale_values(const uint8_t* src, uint8_t w, size_t n, float k0, float k1, double* out, double& hi,
                  double& lo) {
  scale_any(src, w, n, k0, k1, out, hi, lo);
}
void copy_values(const uint8_t* src, uint8_t w, size_t n, float* out) { copy_any(src, w, n, out); }
void copy_values(const uint8_t* src, uint8_t w, size_t n, double* out) { copy_any(src, w, n, out); }

}  // namespace vexal::datafiles
