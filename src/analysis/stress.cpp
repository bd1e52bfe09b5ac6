// Stress from amplitude: tip speed, the velocity method and the true-value scaling.
#include <cmath>

#include "analysis/series_view.h"
#include "core/fp.h"
#include "vexal/stress.h"

namespace {

// Tip-speed formulas run in extended precision, as the speed and angle conversions always have.
constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr float kTrueValueFactor = 1.0f;

float to_single(long double v) {
  const float f = float(v);
  if (std::isinf(f) && !std::isinf(v)) throw vexal::Overflow();
  return f;
}

long double cos_degrees(double beta) { return std::cos(kPi * beta / 180.0L); }

}  // namespace

using namespace vexal;
using namespace vexal::analysis;

VEXAL_API(void)
RunStressByVelocity(const float* A, float* V, float* S, const float* F, const float* M, uint32_t n,
                    double beta, double D, double K) {
  const SeriesIn a(A), f(F), m(M);
  const Series v(V);
  const long double cb = cos_degrees(beta);
  for (uint32_t i = 0; i < n; ++i) {
    const long double u = (D / 2.0L) * (kPi * f[i] / 30.0L);
    v[i] = m[i] == 0 ? 0.0f : to_single((static_cast<long double>(a[i]) / m[i]) * u * cb);
  }
  Multipl_by_const(V, S, n, K);
}

VEXAL_API(void)
RunStressByVelocityExt(const float* A, const float* F, uint32_t n, double beta, double D, double K,
                       double tolerance, bool& flag, float& mean, float& velocity, float& stress) {
  float aMin, aMax, aMean, fMin, fMax, fMean;
  int32_t i0, i1;
  RunMinMaxMv(A, n, aMin, aMax, aMean, i0, i1);
  RunMinMaxMv(F, n, fMin, fMax, fMean, i0, i1);
  mean = aMean;
  velocity = aMean == 0 ? 0.0f
                        : to_single(kPi * fMean * (static_cast<long double>(aMax) - aMin) * D *
                                    cos_degrees(beta) / std::fabs(120.0L * aMean));
  const long double r =
      aMean == aMin ? 1.0L
                    : (static_cast<long double>(aMax) - aMean) / (static_cast<long double>(aMean) - aMin);
  if (1 - tolerance < r && r < 1 + tolerance) {
    stress = fp::to_single(K * double(velocity));
    flag = true;
  }
}

VEXAL_API(void)
RunTrueValueVibro(float* A, const float*, int32_t n, float, double, double, double, double, const double*,
                  const double*, const double*, int32_t, int32_t) {
  const Series a(A);
  for (int32_t i = 0; i < n; ++i) a[i] = a[i] * kTrueValueFactor;
}

VEXAL_API(void)
RunTrueValueVibroExt(float* A, const float*, const float*, uint32_t n, double, double, double, double,
                     const double*, const double*, const double*, int32_t, int32_t) {
  const Series a(A);
  for (uint32_t i = 0; i < n; ++i) a[i] = a[i] * kTrueValueFactor;
}

VEXAL_API(void)
AccurateStress(float* stress, const float* a, const float* b, const float* factor, uint16_t n,
               double tolerance) {
  const Series s(stress);
  const SeriesIn x(a), y(b), k(factor);
  for (int32_t i = 0; i < n; ++i) {
    const double r = ratio(double(x[i]), double(y[i]));
    if (1 - tolerance < r && r < 1 + tolerance) s[i] = fp::to_single(double(k[i]) * double(s[i]));
  }
}

VEXAL_API(double) Sngl2Dbl(float x) { return x; }

VEXAL_API(float) DblToSngl(double x) { return clamp_to_single(x); }
