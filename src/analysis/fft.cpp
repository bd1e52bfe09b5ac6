// The Fourier transform behind the harmonic probe.
#include "analysis/fft.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <unsupported/Eigen/FFT>

namespace vexal::analysis {
namespace {

using cplx = std::complex<double>;

// Above this prime factor Bluestein's three transforms of about 1.5 times the length cost less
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

// exp(-2 pi i k / n) from its own sine and cosine.
cplx root(size_t k, size_t n) {
  const double a = 2 * std::numbers::pi * double(k % n) / double(n);
  return cplx(std::cos(a), -std::sin(a));
}

// w^k for k = 0 .. count - 1, w = exp(-2 pi i / n): each a product of two roots taken from their
// own sine and cosine (its block's start and the step within the block), so no error
// accumulates and only about 2 sqrt(count) angles are evaluated.
template <class Fn>
void for_roots(size_t n, size_t count, Fn&& fn) {
  const size_t block = std::max<size_t>(8, size_t(std::sqrt(double(count))));
  std::vector<cplx> step(block);
  for (size_t t = 0; t < block; ++t) step[t] = root(t, n);
  for (size_t start = 0; start < count; start += block) {
    const cplx w0 = root(start, n);
    for (size_t k = start, end = std::min(count, start + block); k < end; ++k) fn(k, w0 * step[k - start]);
  }
}

// Eigen's mixed-radix transform of one length (its KissFFT plan: factors and butterflies),
// with the plan's roots of unity made as above rather than from n / 4 sines and cosines.
class Transform {
 public:
  explicit Transform(size_t n) : n_(n) {
    plan_.m_inverse = false;
    plan_.m_twiddles.resize(n);
    for_roots(n, n, [&](size_t k, cplx w) { plan_.m_twiddles[k] = w; });
    plan_.factorize(int(n));
  }
  void forward(cplx* out, const cplx* in) { plan_.work(0, out, in, 1, 1); }
  // Without the 1 / n: the conjugate of the forward transform of the conjugate.
  void backward(cplx* out, cplx* in) {
    for (size_t j = 0; j < n_; ++j) in[j] = std::conj(in[j]);
    plan_.work(0, out, in, 1, 1);
    for (size_t j = 0; j < n_; ++j) out[j] = std::conj(out[j]);
  }

 private:
  size_t n_;
  Eigen::internal::kiss_cpx_fft<double> plan_;
};

// An even length: the n / 2 complex transform of the pairs (x[2j], x[2j+1]), then each half
// taken apart: X[k] = E[k] + w^k O[k] with E and O the transforms of the even and odd samples
// and w = exp(-2 pi i / n). Each w^k is a product of two roots taken from their own sine and
// cosine (its block's start and the step within the block), so no error accumulates and only
// about 2 sqrt(n) angles are evaluated.
std::vector<cplx> even_real(const std::vector<double>& x) {
  const size_t n = x.size(), h = n / 2;
  std::vector<cplx> Z(h + 1);
  // Complex values are pairs of reals in memory: the samples are the pairs as they stand.
  Transform(h).forward(Z.data(), reinterpret_cast<const cplx*>(x.data()));
  Z[h] = Z[0];
  // k and h - k from the same pair of entries, in place: the halves at h - k are the conjugates
  // of those at k, and w^(h - k) = -conj(w^k).
  for_roots(n, h / 2 + 1, [&](size_t k, cplx w) {
    const size_t l = h - k;
    const cplx a = Z[k], b = std::conj(Z[l]);
    const cplx even = 0.5 * (a + b), odd = cplx(0, -0.5) * (a - b);
    Z[k] = even + w * odd;
    Z[l] = std::conj(even) - std::conj(w) * std::conj(odd);
  });
  return Z;
}

// Bluestein: i k = (i^2 + k^2 - (k - i)^2) / 2 turns the transform into a convolution with
// the chirp exp(-pi i j^2 / n); j^2 is reduced modulo 2n in integers, so the chirp's angles
// stay exact however long the series. Only the outputs k <= n / 2 are wanted: they take the
// chirp's lags -(n - 1) .. n / 2, so a cyclic convolution of any smooth length m >= 1.5 n
// keeps them apart.
std::vector<cplx> bluestein(const std::vector<double>& x) {
  const size_t n = x.size(), h = n / 2, m = smooth_at_least(n + h + 1);
  std::vector<cplx> chirp(n);
  for (size_t j = 0; j < n; ++j) {
    const uint64_t q = uint64_t(j) * j % (2 * uint64_t(n));
    const double a = std::numbers::pi * double(q) / double(n);
    chirp[j] = cplx(std::cos(a), -std::sin(a));
  }
  std::vector<cplx> a(m), b(m), A(m), B(m);
  for (size_t j = 0; j < n; ++j) a[j] = x[j] * chirp[j];
  for (size_t j = 0; j <= h; ++j) b[j] = std::conj(chirp[j]);
  for (size_t j = 1; j < n; ++j) b[m - j] = std::conj(chirp[j]);
  Transform t(m);  // one plan for the three transforms
  t.forward(A.data(), a.data());
  t.forward(B.data(), b.data());
  for (size_t j = 0; j < m; ++j) A[j] *= B[j];
  t.backward(a.data(), A.data());
  std::vector<cplx> out(h + 1);
  const double scale = 1.0 / double(m);
  for (size_t k = 0; k <= h; ++k) out[k] = a[k] * chirp[k] * scale;
  return out;
}

}  // namespace

std::vector<cplx> half_spectrum(const std::vector<double>& x) {
  const size_t n = x.size();
  if (n == 0) return {};
  if (n == 1) return {cplx(x[0])};
  if (largest_prime_factor(n) > kLargestDirectFactor) return bluestein(x);
  if (n % 2 == 0 && n >= 4) return even_real(x);
  std::vector<cplx> z(x.begin(), x.end()), Z(n);
  Transform(n).forward(Z.data(), z.data());
  Z.resize(n / 2 + 1);
  return Z;
}

}  // namespace vexal::analysis
