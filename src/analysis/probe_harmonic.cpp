// Amplitude spectrum of the difference of two series, and whether its peak stands out.
#include <cmath>
#include <complex>
#include <vector>

#include "analysis/fft.h"
#include "core/bounded.h"
#include "core/fp.h"
#include "vexal/probes.h"

VEXAL_API(int32_t) HarmonicProbe(const float* a, const float* b, uint32_t n, double* spectrum) {
  if (n == 0) throw vexal::InvalidOp();  // no samples: every normalisation is 0 / 0
  vexal::Bounded<const float, 0, 1000000> x(a), y(b);
  vexal::TArrDoubleV out(spectrum);
  // The series' bounds checked once, at their last sample, before the loop reads them whole.
  const float *xs = &x[n - 1] - (n - 1), *ys = &y[n - 1] - (n - 1);
  std::vector<double> d(n);
  for (uint32_t i = 0; i < n; ++i) d[i] = double(xs[i]) - double(ys[i]);
  const uint32_t h = n / 2;
  if (h == 0) return 0;
  // The sums of d with cos(i w) and sin(i w), w = 2 pi k / n, are the transform's real part
  // and its negated imaginary part.
  const std::vector<std::complex<double>> X = vexal::analysis::half_spectrum(d);
  const double inv = 1.0 / double(n);
  int32_t top = 0;
  double best = 0;
  out[h - 1];  // the table's bound, checked once
  double* table = out.data();
  for (uint32_t k = 0; k < h; ++k) {
    const double C = X[k].real() * inv, S = -X[k].imag() * inv;
    const double amp = std::sqrt(S * S + C * C);
    table[k] = amp;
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
