// Amplitude spectrum of the difference of two series, and whether its peak stands out.
#include <cmath>
#include <numbers>
#include <vector>

#include "core/bounded.h"
#include "core/fp.h"
#include "vexal/probes.h"

namespace {

// Fourier sums of d at K consecutive orders k0 .. k0 + K - 1. Each order runs its own rotation
// exactly as it would alone; running K of them side by side only hides the latency of the chain.
template <int K>
void sums(const std::vector<double>& d, uint32_t k0, double (&S)[K], double (&C)[K]) {
  const double dn = double(d.size());
  double sw[K], cw[K], sn[K], cs[K];
  for (int j = 0; j < K; ++j) {
    const double w = 2.0 * std::numbers::pi * double(k0 + uint32_t(j)) / dn;
    sw[j] = std::sin(w), cw[j] = std::cos(w), sn[j] = 0, cs[j] = 1, S[j] = 0, C[j] = 0;
  }
  for (const double di : d)
    for (int j = 0; j < K; ++j) {
      S[j] += di * sn[j];
      C[j] += di * cs[j];
      const double s2 = sn[j] * cw[j] + cs[j] * sw[j];
      cs[j] = cs[j] * cw[j] - sn[j] * sw[j];
      sn[j] = s2;
    }
}

}  // namespace

VEXAL_API(int32_t) HarmonicProbe(const float* a, const float* b, uint32_t n, double* spectrum) {
  if (n == 0) throw vexal::InvalidOp();  // no samples: every normalisation is 0 / 0
  vexal::Bounded<const float, 0, 1000000> x(a), y(b);
  vexal::TArrDoubleV out(spectrum);
  std::vector<double> d(n);
  for (uint32_t i = 0; i < n; ++i) d[i] = double(x[i]) - double(y[i]);
  const uint32_t h = n / 2;
  const double dn = n;
  int32_t top = 0;
  double best = 0;
  auto store = [&](uint32_t k, double S, double C) {
    const double amp = std::sqrt((S / dn) * (S / dn) + (C / dn) * (C / dn));
    out[k] = amp;
    if (amp > best) best = amp, top = int32_t(k);
  };
  constexpr int kLanes = 8;
  uint32_t k = 0;
  for (; k + kLanes <= h; k += kLanes) {
    double S[kLanes], C[kLanes];
    sums<kLanes>(d, k, S, C);
    for (int j = 0; j < kLanes; ++j) store(k + uint32_t(j), S[j], C[j]);
  }
  for (; k < h; ++k) {
    double S[1], C[1];
    sums<1>(d, k, S, C);
    store(k, S[0], C[0]);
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
