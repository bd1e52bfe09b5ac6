// Amplitude spectrum of the difference of two series, and whether its peak stands out.
#include <cmath>
#include <numbers>

#include "core/bounded.h"
#include "core/fp.h"
#include "vexal/probes.h"

VEXAL_API(int32_t) HarmonicProbe(const float* a, const float* b, uint32_t n, double* spectrum) {
  if (n == 0) throw vexal::InvalidOp();  // no samples: every normalisation is 0 / 0
  vexal::Bounded<const float, 0, 1000000> x(a), y(b);
  vexal::TArrDoubleV out(spectrum);
  const uint32_t h = n / 2;
  for (uint32_t i = 0; i < n; ++i) (void)x[i], (void)y[i];  // range check once, outside the hot loop
  const double dn = n;
  int32_t top = 0;
  double best = 0;
  for (uint32_t k = 0; k < h; ++k) {
    const double w = 2.0 * std::numbers::pi * double(k) / dn;
    const double sw = std::sin(w), cw = std::cos(w);
    double sn = 0, cs = 1, S = 0, C = 0;
    for (uint32_t i = 0; i < n; ++i) {
      const double d = double(a[i]) - double(b[i]);
      S += d * sn;
      C += d * cs;
      const double s2 = sn * cw + cs * sw;
      cs = cs * cw - sn * sw;
      sn = s2;
    }
    const double amp = std::sqrt((S / dn) * (S / dn) + (C / dn) * (C / dn));
    out[k] = amp;
    if (amp > best) best = amp, top = int32_t(k);
  }
  return top;
}

VEXAL_API(double) SignificantHarm(const double* spectrum, int32_t spectrum_high, uint16_t N) {
  vexal::OpenArray<const double> s(spectrum, spectrum_high);
  double mx = 0, prev = 0;
  for (int32_t k = 2; k < int32_t(N); ++k)
    if (s[k] > mx) prev = mx, mx = s[k];
  return 5 * prev < mx ? mx : mx / 10;
}
