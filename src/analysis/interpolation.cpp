// Linear and bilinear interpolation in tables, with the bracket found from the top.
#include <cmath>

#include "analysis/series_view.h"
#include "core/checked.h"
#include "core/fp.h"
#include "vexal/stress.h"

using namespace vexal;
using namespace vexal::analysis;

VEXAL_API(int32_t) FindIndex(const double* x, int32_t N, double value) {
  if (!x) return -1;
  const DSeriesIn a(x);
  // The last bracket holding the value wins, so search from the top.
  for (int64_t i = int64_t(N) - 2; i >= 0; --i)
    if (a[i] <= value && value <= a[i + 1]) return int32_t(i);
  return -1;
}

VEXAL_API(void)
LinInterp(const double* x, const double* y, int32_t N, double value, double& result, int32_t& status) {
  status = kAnalysisOk;
  if (!x || !y) {
    status = kAnalysisInconsistent;
    return;
  }
  const int32_t i = FindIndex(x, N, value);
  if (i < 0) {
    status = kAnalysisOutsideAxis;
    return;
  }
  const DSeriesIn xs(x), ys(y);
  const double t = std::fabs(ratio(value - xs[i], xs[i + 1] - xs[i]));
  result = t * (ys[i + 1] - ys[i]) + ys[i];
  status = xs[i] <= result && result <= xs[i + 1] ? kAnalysisOk : kAnalysisOutsideBracket;
}

VEXAL_API(void)
MatrInterp(const double* axis1, const double* axis2, const double* M, uint32_t N1, uint32_t N2, double z1,
           double z2, double& result, int32_t& status) {
  status = kAnalysisOk;
  if (!axis1 || !axis2 || !M) {
    status = kAnalysisInconsistent;
    return;
  }
  const int32_t c = FindIndex(axis1, chk::narrow<int32_t>(N1), z1);
  const int32_t r = FindIndex(axis2, chk::narrow<int32_t>(N2), z2);
  if (c == -1 || r == -1) {
    status = kAnalysisOutsideAxis;
    return;
  }
  const DSeriesIn x1(axis1), x2(axis2);
  // The table is only read.
  const TMtxDoubleV m(const_cast<double*>(M));
  const double t1 = std::fabs(ratio(z1 - x1[c], x1[c + 1] - x1[c]));
  const double t2 = std::fabs(ratio(z2 - x2[r], x2[r + 1] - x2[r]));
  const double p = m.at(r, c) + t1 * (m.at(r, c + 1) - m.at(r, c));
  const double q = m.at(r + 1, c) + t1 * (m.at(r + 1, c + 1) - m.at(r + 1, c));
  result = p + t2 * (q - p);
  status = x2[r] <= result && result <= x2[r + 1] ? kAnalysisOk : kAnalysisOutsideBracket;
}
