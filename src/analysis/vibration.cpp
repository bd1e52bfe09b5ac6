// Resonance peaks, half swings and the kind of each turn's motion.
#include <cmath>

#include "analysis/series_view.h"
#include "core/fp.h"
#include "vexal/zones.h"

using namespace vexal;
using namespace vexal::analysis;

VEXAL_API(void)
Resonance(const double* values, int32_t, double* output, int32_t, double, double K, const TZone* zones,
          int32_t count) {
  const DSeriesIn x(values);
  const DSeries out(output);
  const ZonesIn z(zones);
  for (int32_t k = 0; k < count; ++k) {
    int64_t i = z[k].LoIndex;
    while (x[i + 1] > x[i]) ++i;
    const int64_t p = i;
    const double peak = x[p], bump = K * peak;
    // Each descent passes over rises smaller than K times the peak.
    for (;;) {
      while (x[i] > x[i - 1]) --i;
      if (!(x[i] + bump > x[i - 1])) break;
      --i;
    }
    const double left = peak - x[i];
    i = p + 1;
    for (;;) {
      while (x[i] > x[i + 1]) ++i;
      if (!(x[i] + bump > x[i + 1])) break;
      ++i;
    }
    const double right = peak - x[i];
    out[k] = left > right ? left : right;
  }
}

VEXAL_API(void)
StallVibrations(const double* x, double* output, const double* a, const double* b, const TZone*, int32_t n) {
  const DSeriesIn xs(x), as(a), bs(b);
  const DSeries out(output);
  for (int32_t i = 1; i <= n - 2; ++i)
    out[i] = ((as[i] - bs[i]) - std::fabs((xs[i + 1] - xs[i - 1]) / 2)) / 2;
}

VEXAL_API(void) DecimationResonanceCurve(const float*, const float*, uint32_t, float*&, uint32_t) {}

VEXAL_API(void) RundS(const float* D, const float*, uint32_t n, float& change, double& sum) {
  const SeriesIn d(D);
  change = fp::to_single(std::fabs(double(d[int64_t(n) - 1]) - double(d[0])));
  sum += change;
}

VEXAL_API(void) SetTypeVibration(const float* a, const float* b, ArrTypeVibration& types, uint16_t n) {
  const SeriesIn x(a), y(b);
  const Bounded<TypeVibration, 0, 15> t(types);
  for (int32_t i = 0; i < n; ++i) t[i] = double(x[i]) * double(y[i]) > 0 ? tvCurve : tvRound;
}

VEXAL_API(void) CheckVelocity(double a, double b, double tolerance, bool& result) {
  result = false;
  const double r = ratio(a, b);
  result = 1 - tolerance < r && r < 1 + tolerance;
}
