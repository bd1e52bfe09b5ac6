// Checked arithmetic: integer operations that raise instead of wrapping, and range checks
// for values stored into narrower fields.
#pragma once
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "vexal/errors.h"

namespace vexal::chk {

template <class T>
T add(T a, T b) {
  T r;
  if (__builtin_add_overflow(a, b, &r)) throw IntOverflow();
  return r;
}

template <class T>
T sub(T a, T b) {
  T r;
  if (__builtin_sub_overflow(a, b, &r)) throw IntOverflow();
  return r;
}

template <class T>
T mul(T a, T b) {
  T r;
  if (__builtin_mul_overflow(a, b, &r)) throw IntOverflow();
  return r;
}

// Integer division and remainder truncate toward zero; the remainder has the dividend's sign.
template <class T>
T div(T a, T b) {
  if (b == 0) throw DivByZero();
  if constexpr (std::is_signed_v<T>)
    if (a == std::numeric_limits<T>::min() && b == T(-1)) throw IntOverflow();
  return a / b;
}

template <class T>
T mod(T a, T b) {
  if (b == 0) throw DivByZero();
  if constexpr (std::is_signed_v<T>)
    if (b == T(-1)) return 0;
  return a % b;
}

// The value converted to a narrower type; a range error when it does not fit.
template <class To, class From>
To narrow(From v) {
  if constexpr (std::is_floating_point_v<From>) {
    if (!(v >= From(std::numeric_limits<To>::lowest()) && v <= From(std::numeric_limits<To>::max())))
      throw RangeError();
    return To(v);
  } else {
    if (!std::in_range<To>(v)) throw RangeError();
    return To(v);
  }
}

// An index checked against declared bounds lo..hi.
inline void index(int64_t i, int64_t lo, int64_t hi) {
  if (i < lo || i > hi) throw RangeError();
}

}  // namespace vexal::chk
