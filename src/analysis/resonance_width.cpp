// The half-power width of a resonance curve and the damping ratio it gives.
#include <cmath>

#include "vexal/errors.h"
#include "vexal/resonance.h"

namespace vexal {
namespace {

// The speed where the curve crosses `level` between sample `in` (at or above it) and `out`.
double crossing(const float* c, const float* rpm, uint32_t in, uint32_t out, double level) {
  const double a = c[in], b = c[out];
  const double x = a == b ? 0 : (a - level) / (a - b);
  return double(rpm[in]) + x * (double(rpm[out]) - double(rpm[in]));
}

}  // namespace

HalfPower ResonanceWidth(const float* curve, const float* rpm, uint32_t n) {
  HalfPower h;
  if (n == 0) return h;
  if (!curve || !rpm) throw RangeError("a resonance width needs the curve and its speeds");
  uint32_t top = n;
  for (uint32_t i = 0; i < n; ++i)
    if (std::isfinite(curve[i]) && (top == n || curve[i] > curve[top])) top = i;
  if (top == n || !(curve[top] > 0)) return h;
  h.peak = curve[top];
  h.peak_rpm = rpm[top];
  const double level = h.peak / std::sqrt(2.0);
  uint32_t lo = top, hi = top;
  while (lo > 0 && !(curve[lo - 1] < level)) --lo;
  while (hi + 1 < n && !(curve[hi + 1] < level)) ++hi;
  if (lo == 0 || hi + 1 == n) return h;
  h.width_rpm = std::fabs(crossing(curve, rpm, hi, hi + 1, level) - crossing(curve, rpm, lo, lo - 1, level));
  // A tip sensor sees the blade at one phase of its synchronous vibration every revolution, and a
  // curve that peaks at the resonance is the response's quadrature part, shaped like its power
  // 1 / (1 + (detuning / z)^2): it falls to peak / sqrt(2) at a detuning of sqrt(sqrt(2) - 1) z,
  // not at z as the amplitude would, so the width over twice the speed alone gives 0.64 z.
  h.damping = h.width_rpm / (2 * std::sqrt(std::sqrt(2.0) - 1) * std::fabs(h.peak_rpm));
  return h;
}

}  // namespace vexal
