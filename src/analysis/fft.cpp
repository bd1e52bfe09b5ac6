// The Fourier transform behind the harmonic probe.
#include "analysis/fft.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace vexal::analysis {
namespace {

using cplx = std::complex<double>;

// exp(-2 pi i j / m) for j < m / 2, each from its own sine and cosine (no recurrence to drift).
std::vector<cplx> twiddles(size_t m) {
  std::vector<cplx> w(m / 2);
  for (size_t j = 0; j < w.size(); ++j) {
    const double a = 2 * std::numbers::pi * double(j) / double(m);
    w[j] = cplx(std::cos(a), -std::sin(a));
  }
  return w;
}

// In-place radix-2 transform of a power-of-two length; inverse without the 1 / m.
void radix2(std::vector<cplx>& a, const std::vector<cplx>& w, bool inverse) {
  const size_t m = a.size();
  for (size_t i = 1, j = 0; i < m; ++i) {
    size_t bit = m >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j |= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= m; len <<= 1) {
    const size_t half = len / 2, step = m / len;
    for (size_t s = 0; s < m; s += len)
      for (size_t k = 0; k < half; ++k) {
        const cplx t = inverse ? std::conj(w[k * step]) : w[k * step];
        const cplx u = a[s + k], v = a[s + k + half] * t;
        a[s + k] = u + v;
        a[s + k + half] = u - v;
      }
  }
}

size_t power_of_two_above(size_t n) {
  size_t m = 1;
  while (m < n) m <<= 1;
  return m;
}

}  // namespace

std::vector<cplx> dft(const std::vector<double>& x) {
  const size_t n = x.size();
  if (n == 0) return {};
  if ((n & (n - 1)) == 0) {
    std::vector<cplx> a(x.begin(), x.end());
    radix2(a, twiddles(n), false);
    return a;
  }
  // Bluestein: i k = (i^2 + k^2 - (k - i)^2) / 2 turns the transform into a convolution with
  // the chirp exp(-pi i j^2 / n), done by power-of-two transforms. j^2 is reduced modulo 2n
  // in integers, so the chirp's angles stay exact however long the series.
  const size_t m = power_of_two_above(2 * n - 1);
  std::vector<cplx> chirp(n);
  for (size_t j = 0; j < n; ++j) {
    const uint64_t q = uint64_t(j) * j % (2 * uint64_t(n));
    const double a = std::numbers::pi * double(q) / double(n);
    chirp[j] = cplx(std::cos(a), -std::sin(a));
  }
  std::vector<cplx> a(m), b(m);
  for (size_t j = 0; j < n; ++j) a[j] = x[j] * chirp[j];
  b[0] = std::conj(chirp[0]);
  for (size_t j = 1; j < n; ++j) b[j] = b[m - j] = std::conj(chirp[j]);
  const std::vector<cplx> w = twiddles(m);
  radix2(a, w, false);
  radix2(b, w, false);
  for (size_t j = 0; j < m; ++j) a[j] *= b[j];
  radix2(a, w, true);
  std::vector<cplx> out(n);
  for (size_t k = 0; k < n; ++k) out[k] = a[k] * chirp[k] / double(m);
  return out;
}

}  // namespace vexal::analysis
