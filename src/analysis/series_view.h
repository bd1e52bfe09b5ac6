// Checked views and shared pieces of the analysis routines.
#pragma once
#include <cstdint>

#include "core/bounded.h"
#include "core/fp.h"
#include "vexal/series.h"

namespace vexal::analysis {

using SeriesIn = Bounded<const float, 0, 1000000>;
using Series = Bounded<float, 0, 1000000>;
using DSeriesIn = Bounded<const double, 0, 1000000>;
using DSeries = Bounded<double, 0, 1000000>;
using Zones = Bounded<TZone, 0, 100>;
using ZonesIn = Bounded<const TZone, 0, 100>;

// The mean of `count` samples from `start`, formed as RunMinMaxMv forms it (Double sum, rounded to
// Single; 0 for one sample or none).
float window_mean(SeriesIn d, int64_t start, int64_t count);

// DblToSngl: a positive Single, clamped at the smallest positive and the largest finite one.
inline float clamp_to_single(double x) {
  constexpr double kMin = 1.401298464324817e-45, kMax = 3.4028234663852886e38;
  if (!(x >= kMin)) return float(kMin);
  if (x > kMax) return float(kMax);
  return float(x);
}

// A division whose zero denominator is a stated failure: division by zero, also for 0 / 0.
inline double ratio(double a, double b) {
  if (b == 0) throw ZeroDivide();
  return fp::div(a, b);
}

// A zone list grown (or made) to `count` zones with the C runtime allocator.
void resize_zones(TZone*& zones, int32_t count);

}  // namespace vexal::analysis
