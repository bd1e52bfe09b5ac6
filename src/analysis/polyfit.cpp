// Least-squares polynomial fits in blocks of rows.
#include "analysis/polyfit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "formats/text.h"

namespace vexal::analysis {
namespace {

// Rows of data folded into the triangle at a time: the block stays in the first-level cache.
constexpr int kBlockRows = 128;
constexpr int kMaxCols = kPolyFitMaxOrder + 1;
// A pivot below this fraction of the largest column norm counts as a dependent column.
constexpr double kRankTol = 1e-12;

// Four partial sums, so that the products do not wait on one another.
double dot(const double* a, const double* b, int n) {
  double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    s0 += a[i] * b[i];
    s1 += a[i + 1] * b[i + 1];
    s2 += a[i + 2] * b[i + 2];
    s3 += a[i + 3] * b[i + 3];
  }
  for (; i < n; ++i) s0 += a[i] * b[i];
  return (s0 + s1) + (s2 + s3);
}

// Householder reflection that zeroes column k below the diagonal in rows k..rows-1 of a
// column-major block (leading dimension ld, w columns), applied to the columns right of k.
void reflect(double* b, int ld, int rows, int w, int k) {
  double* ck = b + size_t(k) * ld;
  const int tail = rows - k - 1;
  const double akk = ck[k];
  const double norm2 = akk * akk + dot(ck + k + 1, ck + k + 1, tail);
  if (norm2 == 0) return;
  const double norm = std::sqrt(norm2);
  const double alpha = akk > 0 ? -norm : norm;
  const double vk = akk - alpha;
  const double beta = 1.0 / (norm * (norm + std::fabs(akk)));
  for (int j = k + 1; j < w; ++j) {
    double* cj = b + size_t(j) * ld;
    const double s = (vk * cj[k] + dot(ck + k + 1, cj + k + 1, tail)) * beta;
    cj[k] -= s * vk;
    for (int i = k + 1; i < rows; ++i) cj[i] -= s * ck[i];
  }
  ck[k] = alpha;
  for (int i = k + 1; i < rows; ++i) ck[i] = 0;
}

}  // namespace

int32_t PolyFit(const double* x, const double* y, int32_t n, int32_t order, double* fitted, double* coeffs,
                double* mse) {
  if (n <= 0) return kAnalysisNoSamples;
  if (order < 0 || order > kPolyFitMaxOrder) return kAnalysisBadOrder;
  const int m = order + 1, w = m + 1;

  double lo = x[0], hi = x[0];
  bool finite = true;
  for (int32_t i = 0; i < n; ++i) {
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) finite = false;
    if (x[i] < lo) lo = x[i];
    if (x[i] > hi) hi = x[i];
  }
  if (!finite) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int32_t i = 0; i < n; ++i) fitted[i] = nan;
    if (coeffs)
      for (int k = 0; k < m; ++k) coeffs[k] = nan;
    if (mse) *mse = nan;
    return kAnalysisNotFinite;
  }
  // Halves first: no overflow for abscissae near the ends of the Double range.
  const double centre = lo / 2 + hi / 2;
  double scale = hi / 2 - lo / 2;
  if (!(scale > 0)) scale = 1;

  // Fold the rows [1 t t^2 ... | y] block by block into the triangle [R | z] of the top m rows.
  const int ld = m + kBlockRows;
  double blk[(kMaxCols + kBlockRows) * (kMaxCols + 1)];
  for (int j = 0; j < w; ++j)
    for (int i = 0; i < m; ++i) blk[size_t(j) * ld + i] = 0;
  for (int32_t first = 0; first < n; first += kBlockRows) {
    const int cnt = int(std::min<int32_t>(kBlockRows, n - first));
    for (int r = 0; r < cnt; ++r) {
      const double t = (x[first + r] - centre) / scale;
      double p = 1;
      for (int k = 0; k < m; ++k, p *= t) blk[size_t(k) * ld + m + r] = p;
      blk[size_t(m) * ld + m + r] = y[first + r];
    }
    for (int k = 0; k < m; ++k) reflect(blk, ld, m + cnt, w, k);
  }

  // Solve R c = z with column pivoting, so dependent columns drop out (basic solution).
  double s[kMaxCols * (kMaxCols + 1)];
  for (int j = 0; j < w; ++j)
    for (int i = 0; i < m; ++i) s[j * m + i] = blk[size_t(j) * ld + i];
  int perm[kMaxCols];
  for (int k = 0; k < m; ++k) perm[k] = k;
  int rank = 0;
  double ref = 0;
  for (int k = 0; k < m; ++k) {
    int best = k;
    double best2 = -1;
    for (int j = k; j < m; ++j) {
      const double nn = dot(s + j * m + k, s + j * m + k, m - k);
      if (nn > best2) best = j, best2 = nn;
    }
    if (best != k) {
      for (int i = 0; i < m; ++i) std::swap(s[k * m + i], s[best * m + i]);
      std::swap(perm[k], perm[best]);
    }
    const double nrm = std::sqrt(best2);
    if (k == 0) ref = nrm;
    if (!(nrm > kRankTol * ref)) break;
    reflect(s, m, m, w, k);
    rank = k + 1;
  }
  double cp[kMaxCols] = {}, c[kMaxCols] = {};
  for (int k = rank - 1; k >= 0; --k) {
    double v = s[m * m + k];
    for (int j = k + 1; j < rank; ++j) v -= s[j * m + k] * cp[j];
    cp[k] = v / s[k * m + k];
  }
  for (int k = 0; k < m; ++k) c[perm[k]] = cp[k];

  double sse = 0;
  for (int32_t i = 0; i < n; ++i) {
    const double t = (x[i] - centre) / scale;
    double f = c[m - 1];
    for (int k = m - 2; k >= 0; --k) f = f * t + c[k];
    fitted[i] = f;
    sse += (y[i] - f) * (y[i] - f);
  }
  if (mse) *mse = sse / n;

  if (coeffs) {
    // p(x) = sum c_k (a x + b)^k with a = 1 / scale, b = -centre / scale, expanded in powers of x.
    const double a = 1 / scale, b = -centre / scale;
    double q[kMaxCols] = {};  // (a x + b)^k
    q[0] = 1;
    for (int k = 0; k < m; ++k) coeffs[k] = 0;
    for (int k = 0; k < m; ++k) {
      for (int j = 0; j <= k; ++j) coeffs[j] += c[k] * q[j];
      for (int j = k + 1; j >= 1; --j)
        if (j < m) q[j] = q[j] * b + q[j - 1] * a;
      q[0] *= b;
    }
  }
  return rank < m ? kAnalysisRankDeficient : kAnalysisNoError;
}

std::u16string GetAnalysisErrorString(int32_t status) {
  switch (status) {
    case kAnalysisNoError:
      return formats::ascii16("No error.");
    case kAnalysisNoSamples:
      return formats::ascii16("The number of samples must be greater than zero.");
    case kAnalysisBadOrder:
      return formats::ascii16("The polynomial order must be between 0 and 20.");
    case kAnalysisRankDeficient:
      return formats::ascii16("The samples do not determine every coefficient of the polynomial.");
    case kAnalysisNotFinite:
      return formats::ascii16("A sample is infinite or not a number.");
    default:
      return formats::ascii16("Unknown analysis error.");
  }
}

}  // namespace vexal::analysis
