// Floating-point operations that raise where the hardware would trap with exceptions
// unmasked: invalid operation, division by zero and overflow.
#pragma once
#include <cmath>
#include <limits>

#include "vexal/errors.h"

namespace vexal::fp {

// A result computed from finite operands: overflow to infinity or an invalid result raises.
template <class T>
T checked(T r) {
  if (std::isnan(r)) throw InvalidOp();
  if (std::isinf(r)) throw Overflow();
  return r;
}

template <class T>
T div(T a, T b) {
  if (std::isnan(a) || std::isnan(b)) throw InvalidOp();
  if (b == 0) {
    if (a == 0) throw InvalidOp();
    throw ZeroDivide();
  }
  T r = a / b;
  if (std::isinf(r) && !std::isinf(a)) throw Overflow();
  return r;
}

template <class T>
T sqrt(T x) {
  if (!(x >= 0)) throw InvalidOp();
  return std::sqrt(x);
}

template <class T>
T ln(T x) {
  if (!(x > 0)) {
    if (x == 0) throw ZeroDivide();
    throw InvalidOp();
  }
  return std::log(x);
}

// Narrowing a Double to a Single overflows when the value does not fit.
inline float to_single(double v) {
  if (std::isnan(v)) return float(v);
  float f = float(v);
  if (std::isinf(f) && !std::isinf(v)) throw Overflow();
  return f;
}

// Truncation and rounding to an integer type raise an invalid operation out of range.
template <class I, class T>
I trunc_to(T v) {
  T t = std::trunc(v);
  if (!(t >= T(std::numeric_limits<I>::min()) && t <= T(std::numeric_limits<I>::max()))) throw InvalidOp();
  return I(t);
}

// Round half to even, as the processor rounds.
template <class I, class T>
I round_to(T v) {
  T t = std::nearbyint(v);
  if (!(t >= T(std::numeric_limits<I>::min()) && t <= T(std::numeric_limits<I>::max()))) throw InvalidOp();
  return I(t);
}

}  // namespace vexal::fp
