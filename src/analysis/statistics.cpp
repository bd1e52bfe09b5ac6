// Extremes, mean and deviation of a series, deviations, differences, correlation, scaling, ordering.
#include <cmath>
#include <utility>
#include <vector>

#include "analysis/series_view.h"
#include "core/fp.h"
#include "vexal/series.h"

namespace vexal::analysis {

float window_mean(SeriesIn d, int64_t start, int64_t count) {
  if (count <= 1) return 0;
  double sum = d[start];
  for (int64_t i = 1; i < count; ++i) sum += d[start + i];
  return float(sum / double(count));
}

}  // namespace vexal::analysis

using namespace vexal;
using namespace vexal::analysis;

VEXAL_API(float)
RunMinMaxMv(const float* D, uint32_t n, float& minimum, float& maximum, float& mean, int32_t& iMin,
            int32_t& iMax) {
  const SeriesIn d(D);
  iMin = iMax = 0;
  mean = 0;
  // An empty series has no first sample to read (its address may be null): no extremes either.
  if (n == 0) {
    minimum = maximum = 0;
    return 0;
  }
  minimum = maximum = d[0];
  double sum = d[0];
  if (n == 1) return 0;
  for (uint32_t i = 1; i < n; ++i) {
    const float v = d[i];
    sum += v;
    if (v > maximum) {
      maximum = v;
      iMax = int32_t(i);
    } else if (v < minimum) {
      minimum = v;
      iMin = int32_t(i);
    }
  }
  mean = float(sum / double(n));
  double ss = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const double dv = double(d[i]) - double(mean);
    ss += dv * dv;
  }
  return fp::to_single(std::sqrt(ss / double(n - 1)));
}

VEXAL_API(void) RunDeviation(const float* D, uint32_t n, float mean, float* out) {
  const SeriesIn d(D);
  const Series o(out);
  for (uint32_t i = 0; i < n; ++i) o[i] = fp::to_single(double(d[i]) - double(mean));
}

VEXAL_API(void) RundDeviation(const float* a, const float* b, uint32_t n, float* out) {
  const SeriesIn x(a), y(b);
  const Series o(out);
  for (uint32_t i = 0; i < n; ++i) o[i] = fp::to_single(std::fabs(double(x[i]) - double(y[i])));
}

VEXAL_API(void)
CheckOrdBlade(const float* a, const float* b, uint32_t n, uint16_t, double tolerance, double& coefficient,
              bool& flag) {
  const SeriesIn x(a), y(b);
  double sab = 0, saa = 0, sbb = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const double u = x[i], v = y[i];
    sab += u * v;
    saa += u * u;
    sbb += v * v;
  }
  const double den = std::sqrt(saa) * std::sqrt(sbb);
  coefficient = den != 0 ? sab / den : 1000000.0;
  flag = std::fabs(coefficient) > 1 - tolerance;
}

VEXAL_API(void) Multipl_by_const(const float* source, float* destination, uint32_t n, double factor) {
  const SeriesIn s(source);
  const Series d(destination);
  for (uint32_t i = 0; i < n; ++i) d[i] = fp::to_single(factor * double(s[i]));
}

VEXAL_API(void)
SortByIndex(float** list, int32_t listHigh, const uint16_t* keys, int32_t keysHigh, int32_t n) {
  const OpenArray<float*> l(list, listHigh);
  const OpenArray<const uint16_t> k(keys, keysHigh);
  std::vector<int32_t> key(n > 0 ? size_t(n) : 0);
  for (int32_t i = 0; i < n; ++i) key[i] = k[i];
  for (int32_t i = 1; i < n; ++i)
    for (int32_t j = 0; j < i; ++j)
      if (key[j] > key[i]) {
        std::swap(key[j], key[i]);
        std::swap(l[j], l[i]);
      }
}
