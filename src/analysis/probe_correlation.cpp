// Circular cross-correlation of two blade series over a window of shifts.
#include <cmath>

#include "core/bounded.h"
#include "core/fp.h"
#include "vexal/probes.h"

VEXAL_API(int32_t)
CorrelationProbe(const float* a, const float* b, uint32_t n, double* coefficients, int32_t coefficients_high,
                 double, int32_t L) {
  constexpr int32_t kMaxShift = 50;
  vexal::chk::index(L, 0, kMaxShift);
  vexal::Bounded<const float, 0, 1000000> x(a), y(b);
  vexal::OpenArray<double> out(coefficients, coefficients_high);

  double sa = 0, sb = 0;
  for (uint32_t i = 0; i < n; ++i) sa += x[i], sb += y[i];
  const double ma = vexal::fp::div(sa, double(n)), mb = vexal::fp::div(sb, double(n));
  double va = 0, vb = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const double da = x[i] - ma, db = y[i] - mb;
    va += da * da;
    vb += db * db;
  }
  const double den = std::sqrt(va) * std::sqrt(vb);

  double c[2 * kMaxShift + 1] = {};
  const int64_t len = n;
  for (int32_t k = -L; k <= L; ++k) {
    // The shift wraps however short the series is.
    const int64_t start = ((k % len) + len) % len;
    double sum = 0;
    int64_t j = start;
    for (int64_t i = 0; i < len; ++i) {
      sum += (y[j] - mb) * (x[i] - ma);
      if (++j == len) j = 0;
    }
    c[k + kMaxShift] = sum;
  }
  if (den != 0) {
    for (int32_t k = -L; k <= L; ++k) c[k + kMaxShift] /= den;
  } else {
    c[0] = 1000000.0;  // marks a constant series in the slot of shift -50
  }

  double best = -1;
  int32_t at = -L;
  for (int32_t k = -L; k <= L; ++k) {
    out[k + L] = c[k + kMaxShift];
    if (c[k + kMaxShift] > best) best = c[k + kMaxShift], at = k;
  }
  return at;
}
