#include "datafiles/raw_scale.h"

#include <cfloat>
#include <cmath>
#include <cstring>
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

template <class Raw, class Out>
void scale_block(const uint8_t* src, size_t n, float k0, float k1, Out* out, Out& hi, Out& lo) {
#if FLT_EVAL_METHOD == 0
  // For raw integers and floats the product is exact in double; when the sum is exact too
  // (checked by an error-free sum), rounding it once gives the extended-precision result.
  if constexpr (!std::is_same_v<Raw, double>) {
    const double a = k1, b = k0;
    unsigned bad = 0;
    Raw rmax = raw_at<Raw>(src, 0), rmin = rmax;
    for (size_t i = 0; i < n; ++i) {
      Raw r = raw_at<Raw>(src, i);
      double p = double(r) * a;
      double s = p + b;
      double bb = s - p;
      double e = (p - (s - bb)) + (b - bb);
      Out o = Out(s);
      bad |= unsigned(e != 0.0) | unsigned(!(o - o == 0));
      out[i] = o;
      rmax = r > rmax ? r : rmax;
      rmin = r < rmin ? r : rmin;
    }
    if (!bad) {
      // Exact sums rounded once are monotonic in the raw value: the extremes come from the
      // raw extremes.
      if (n == 0) return;
      Out top = Out(double(rmax) * a + b), bottom = Out(double(rmin) * a + b);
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
