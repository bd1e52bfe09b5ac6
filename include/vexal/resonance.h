// The half-power figures of a resonance curve: where it peaks, how wide it is and the damping
// ratio that width gives. Beyond the system's exported table: a C++ symbol of the library.
#pragma once
#include <cstdint>
#include <limits>

#include "vexal/export.h"

namespace vexal {

struct HalfPower {
  static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  double peak = kNone;       // the curve's highest value
  double peak_rpm = kNone;   // the speed there (the first such sample)
  double width_rpm = kNone;  // between the speeds where the curve falls to peak / sqrt(2) either side
  double damping = kNone;    // ratio of critical damping, width_rpm / (2 sqrt(sqrt(2) - 1) peak_rpm)
};

// A blade's resonance curve (such as ResonanceCurve[j] of the stage analysis) over the speed
// series rpm, n samples each. From the curve's highest finite value the walk goes sample by
// sample to either side until the curve drops below peak / sqrt(2); the speed of each crossing is
// interpolated linearly between the two samples around it. The damping ratio is that of a lightly
// damped single mode whose quadrature part the curve is: what a pair's tip sensor measures at a
// resonance that peaks there (the blade seen at the same phase of its synchronous vibration every
// revolution), a curve shaped like the response's power, which falls to peak / sqrt(2) at a
// detuning of sqrt(sqrt(2) - 1) times the damping ratio either side.
// A curve with no positive finite value gives all four figures NaN; one that does not fall to
// half power on both sides within the series gives the peak and its speed, with width and
// damping NaN. A null series with n > 0 raises vexal::RangeError.
VEXAL_VISIBLE HalfPower ResonanceWidth(const float* curve, const float* rpm, uint32_t n);

}  // namespace vexal
