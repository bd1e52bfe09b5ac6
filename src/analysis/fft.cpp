// The Fourier transform behind the harmonic probe.
#include "analysis/fft.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <unsupported/Eigen/FFT>

namespace vexal::analysis {
namespace {

using cplx = std::complex<double>;
using Fft = Eigen::FFT<double>;

// Above this prime factor Bluestein's three transforms of about twice the length cost less
// than the mixed-radix transform's generic butterflies (measured at n near 100,000: a factor
// of 101 is twice as fast mixed-radix, 211 costs the same both ways).
constexpr size_t kLargestDirectFactor = 200;

// The largest prime factor of n (1 for n < 2).
size_t largest_prime_factor(size_t n) {
  size_t p = 1;
  for (size_t f = 2; f * f <= n; ++f)
    while (n % f == 0) p = f, n /= f;
  return n > 1 ? std::max(p, n) : p;
}

// The smallest 2^a 3^b 5^c not below n: the lengths Eigen's butterflies take fastest.
size_t smooth_at_least(size_t n) {
  size_t best = SIZE_MAX;
  for (size_t p2 = 1; p2 < 2 * n; p2 *= 2)
    for (size_t p3 = p2; p3 < 2 * n; p3 *= 3)
      for (size_t p5 = p3; p5 < 2 * n; p5 *= 5)
        if (p5 >= n && p5 < best) best = p5;
  return best;
}

// Bluestein: i k = (i^2 + k^2 - (k - i)^2) / 2 turns the transform into a convolution with
// the chirp exp(-pi i j^2 / n), done by transforms of a smooth length m >= 2n - 1. j^2 is
// reduced modulo 2n in integers, so the chirp's angles stay exact however long the series.
std::vector<cplx> bluestein(const std::vector<double>& x) {
  const size_t n = x.size(), m = smooth_at_least(2 * n - 1);
  std::vector<cplx> chirp(n);
  for (size_t j = 0; j < n; ++j) {
    const uint64_t q = uint64_t(j) * j % (2 * uint64_t(n));
    const double a = std::numbers::pi * double(q) / double(n);
    chirp[j] = cplx(std::cos(a), -std::sin(a));
  }
  std::vector<cplx> a(m), b(m), A, B;
  for (size_t j = 0; j < n; ++j) a[j] = x[j] * chirp[j];
  b[0] = std::conj(chirp[0]);
  for (size_t j = 1; j < n; ++j) b[j] = b[m - j] = std::conj(chirp[j]);
  Fft fft;  // one plan for the three transforms
  fft.fwd(A, a);
  fft.fwd(B, b);
  for (size_t j = 0; j < m; ++j) A[j] *= B[j];
  fft.inv(a, A);  // scaled by 1 / m
  std::vector<cplx> out(n / 2 + 1);
  for (size_t k = 0; k < out.size(); ++k) out[k] = a[k] * chirp[k];
  return out;
}

}  // namespace

std::vector<cplx> half_spectrum(const std::vector<double>& x) {
  const size_t n = x.size();
  if (n == 0) return {};
  if (largest_prime_factor(n) > kLargestDirectFactor) return bluestein(x);
  Fft fft;
  fft.SetFlag(Fft::HalfSpectrum);
  std::vector<cplx> X;
  fft.fwd(X, x);
  X.resize(n / 2 + 1);
  return X;
}

}  // namespace vexal::analysis
