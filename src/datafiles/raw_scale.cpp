// Raw stored values to and from scaled Singles, with their extremes.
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
// The vector loops are built several times where the loader can choose at run time: for the
// baseline instruction set, AVX2 and AVX-512. The same values in each: the products are exact in
// Double, so a multiply and add the compiler fuses rounds as the separate ones do.
// ThreadSanitizer's runtime is not up yet when the loader runs the clones' resolvers.
#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_THREAD__)
#define VEXAL_WIDE __attribute__((target_clones("avx512f", "avx2", "default")))
#define VEXAL_FUSED 1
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

// The raw extremes of integers or finite floats, kept as integers that order as the raw values
// do: comparisons that vectorise.
template <class Raw>
using Key = std::conditional_t<std::is_same_v<Raw, float>, int32_t, Raw>;
template <class Raw>
inline Key<Raw> key(Raw r) {
  if constexpr (std::is_same_v<Raw, float>)
    return ordered(r);
  else
    return r;
}
template <class Raw>
inline Raw from_key(Key<Raw> k) {
  if constexpr (std::is_same_v<Raw, float>)
    return from_ordered(k);
  else
    return k;
}

// The scaled values of a block from the sum s = p + b rounded once, and the raw extremes, in
// one pass over the raw bytes (which may sit anywhere). For a Double result s is the
// extended-precision value when the sum is exact: bit 0 of the result tells that some sum was
// not (its error e, s + e = p + b, is not 0). For a Single, float(s) is the extended-precision
// result unless s lies exactly half-way between two Singles (the error then decides the
// rounding): bit 0 tells that there are such values, which the caller forms again. Bit 1: a
// value was not finite in Out. A plain loop that the compiler turns into vector code, lane by
// lane the same operations.
template <class Raw, class Out>
VEXAL_WIDE uint64_t scale_checked(const uint8_t* src, size_t n, double a, double b, Out* out, Key<Raw>& hi,
                                  Key<Raw>& lo) {
  uint64_t err = 0, nf = 0;
  Key<Raw> h = hi, l = lo;
  for (size_t i = 0; i < n; ++i) {
    const Raw r = raw_at<Raw>(src, i);
    const double p = double(r) * a;
    const double s = p + b;
    const Out o = Out(s);
    out[i] = o;
    if constexpr (std::is_same_v<Out, float>) {
      uint64_t sb;
      std::memcpy(&sb, &s, sizeof sb);
      // Half-way: the low 29 bits are 0x10000000.
      err |= uint64_t((sb & 0x1FFFFFFFu) == 0x10000000u);
    } else {
      const double bb = s - p;
      const double e = (p - (s - bb)) + (b - bb);
      err |= magnitude_bits(e);
    }
    nf |= not_finite(o);
    const Key<Raw> k = key(r);
    h = k > h ? k : h;
    l = k < l ? k : l;
  }
  hi = h, lo = l;
  return uint64_t(err != 0) | uint64_t(nf != 0) << 1;
}

// The same where every sum is known to be exact and finite in Out.
template <class Raw, class Out>
VEXAL_WIDE void scale_plain(const uint8_t* src, size_t n, double a, double b, Out* out, Raw& hi, Raw& lo) {
  Raw h = hi, l = lo;
  for (size_t i = 0; i < n; ++i) {
    const Raw r = raw_at<Raw>(src, i);
    out[i] = Out(double(r) * a + b);
    h = r > h ? r : h;
    l = r < l ? r : l;
  }
  hi = h, lo = l;
}

#ifdef VEXAL_FUSED
// Where the sums are exact, a fused multiply-add of Singles rounds the same exact value once,
// as the Double sum then rounded to a Single does: eight or sixteen lanes instead of four.
// Only for processors with fused multiply-add (see has_fma).
template <class Raw>
__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default"))) void scale_fused(
    const uint8_t* src, size_t n, float a, float b, float* out, Raw& hi, Raw& lo) {
  Raw h = hi, l = lo;
  for (size_t i = 0; i < n; ++i) {
    const Raw r = raw_at<Raw>(src, i);
    out[i] = __builtin_fmaf(float(r), a, b);
    h = r > h ? r : h;
    l = r < l ? r : l;
  }
  hi = h, lo = l;
}

bool has_fma() {
  static const bool fma = __builtin_cpu_supports("fma") && __builtin_cpu_supports("avx2");
  return fma;
}
#endif

// Exact sums to Singles by scale_fused, where the processor has it; false where not.
template <class Raw, class Out>
bool scale_fused_where_able(const uint8_t* src, size_t n, float k0, float k1, Out* out, Raw& hi, Raw& lo) {
#ifdef VEXAL_FUSED
  if constexpr (std::is_same_v<Out, float>) {
    if (!has_fma()) return false;
    scale_fused(src, n, k1, k0, out, hi, lo);
    return true;
  }
#endif
  (void)src, (void)n, (void)k0, (void)k1, (void)out, (void)hi, (void)lo;
  return false;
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
#endif

template <class Raw, class Out>
void scale_block(const uint8_t* src, size_t n, float k0, float k1, Out* out, Out& hi, Out& lo) {
#if FLT_EVAL_METHOD == 0
  // For raw integers and floats the product is exact in double, and an error-free sum tells
  // when rounding the double sum gives the extended-precision result (see scale_checked).
  if constexpr (!std::is_same_v<Raw, double>) {
    if (n == 0) return;
    // Parts small enough that values formed again are still in the cache.
    constexpr size_t kPart = 4096;
    const double a = k1, b = k0;
    bool exact = true;
    bool plain = false;
    if constexpr (std::is_integral_v<Raw>) plain = sums_exact<Raw, Out>(a, b);
    Key<Raw> kmax = key(raw_at<Raw>(src, 0)), kmin = kmax;
    if (plain) {
      if (!scale_fused_where_able(src, n, k0, k1, out, kmax, kmin))
        scale_plain(src, n, a, b, out, kmax, kmin);
    } else {
      for (size_t at = 0; at < n && exact; at += kPart) {
        const size_t m = std::min(kPart, n - at);
        const uint8_t* part = src + at * sizeof(Raw);
        const uint64_t flags = scale_checked<Raw>(part, m, a, b, out + at, kmax, kmin);
        if (flags & 2 || (flags & 1 && !std::is_same_v<Out, float>)) exact = false;
        if (flags & 1 && exact)
          for (size_t i = 0; i < m; ++i) {
            const Raw r = raw_at<Raw>(part, i);
            const double s = double(r) * a + b;
            uint64_t sb;
            std::memcpy(&sb, &s, sizeof sb);
            if ((sb & 0x1FFFFFFFu) == 0x10000000u) out[at + i] = scale_one<Out>((long double)r, k0, k1);
          }
      }
    }
    if (exact) {
      // The values are a monotonic function of the raw value (a product, a sum and roundings):
      // the extremes come from the raw extremes.
      Out top = scale_one<Out>((long double)from_key<Raw>(kmax), k0, k1),
          bottom = scale_one<Out>((long double)from_key<Raw>(kmin), k0, k1);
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
