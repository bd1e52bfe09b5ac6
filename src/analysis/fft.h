// The spectrum of a real series in O(n log n): Eigen's FFT (a double-precision KissFFT)
// where the length has only small prime factors, Bluestein's chirp over Eigen's transforms of
// a smooth length where a large prime factor would make the mixed-radix transform quadratic.
#pragma once
#include <complex>
#include <cstddef>
#include <vector>

namespace vexal::analysis {

// X[k] = sum over i of x[i] * exp(-2 pi i k i / n), for k = 0 .. n / 2.
std::vector<std::complex<double>> half_spectrum(const std::vector<double>& x);

}  // namespace vexal::analysis
