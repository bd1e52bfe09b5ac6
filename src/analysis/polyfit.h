// Least-squares polynomial fit, the one service of the analysis library that trend removal and
// the resonance curve rest on. Callers rely on the fitted values only.
#pragma once
#include <cstdint>
#include <string>

namespace vexal::analysis {

enum AnalysisLibErrType : int32_t {
  kAnalysisNoError = 0,
  kAnalysisNoSamples = -1,      // n <= 0: nothing is written
  kAnalysisBadOrder = -2,       // order outside 0..kPolyFitMaxOrder: nothing is written
  kAnalysisRankDeficient = -3,  // fewer distinct abscissae than order + 1 (values still written)
  kAnalysisNotFinite = -4,      // an abscissa or value is infinite or not a number
};

inline constexpr int32_t kPolyFitMaxOrder = 20;

// Fits the polynomial of degree `order` to the n points (x[i], y[i]) in the least-squares sense
// and writes its value at every x[i] to fitted[i]. The abscissa is centred and scaled to [-1, 1]
// and the problem solved by Householder QR (over blocks of rows, then a column-pivoted QR of the
// small triangle), so speeds of thousands of rpm or times of hours lose nothing to conditioning.
//
// When the points cannot determine every coefficient (fewer distinct abscissae than order + 1),
// the fitted values are still the unique least-squares ones, i.e. those of the best fit of the
// highest degree they do determine: with distinct abscissae the points themselves, with one
// abscissa the mean; the status then says kAnalysisRankDeficient. With a non-finite input the
// fitted values, coefficients and error are NaN.
//
// coeffs (order + 1 Doubles, ascending powers of x; may be null) receives one solution, the
// undetermined coefficients set to 0; mse (may be null) receives the mean squared residual.
int32_t PolyFit(const double* x, const double* y, int32_t n, int32_t order, double* fitted, double* coeffs,
                double* mse);

std::u16string GetAnalysisErrorString(int32_t status);

}  // namespace vexal::analysis
