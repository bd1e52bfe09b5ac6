// A discrete Fourier transform of any length in O(n log n): radix 2 for powers of two,
// Bluestein's chirp for the other lengths.
#pragma once
#include <complex>
#include <cstddef>
#include <vector>

namespace vexal::analysis {

// X[k] = sum over i of x[i] * exp(-2 pi i k i / n), for k = 0 .. n - 1.
std::vector<std::complex<double>> dft(const std::vector<double>& x);

}  // namespace vexal::analysis
