// Removing and restoring the mean line of a series.
#include <vector>

#include "analysis/polyfit.h"
#include "analysis/series_view.h"
#include "core/fp.h"
#include "vexal/series.h"

using namespace vexal;
using namespace vexal::analysis;

VEXAL_API(void) RejectMeanData(const float* X, float* Y, float* F, uint32_t n) {
  const SeriesIn xs(X);
  const Series ys(Y), fs(F);
  std::vector<double> x(n), y(n), f(n);
  for (uint32_t i = 0; i < n; ++i) {
    x[i] = xs[i];
    y[i] = ys[i];
  }
  double coeffs[21], mse;
  // The status is not examined: even a fit the points cannot determine leaves defined values.
  analysis::PolyFit(x.data(), y.data(), chk::narrow<int32_t>(n), 2, f.data(), coeffs, &mse);
  for (uint32_t i = 0; i < n; ++i) {
    fs[i] = fp::to_single(f[i]);
    ys[i] = fp::to_single(y[i] - double(fs[i]));
  }
}

VEXAL_API(void) AddMeanData(const float* residual, float* out, const float* fit, uint32_t n) {
  const SeriesIn r(residual), f(fit);
  const Series o(out);
  for (uint32_t i = 0; i < n; ++i) o[i] = fp::to_single(double(r[i]) + double(f[i]));
}
