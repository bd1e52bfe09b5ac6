// Vibration velocity and stress from a blade's amplitude series, the true-value correction, the
// agreement-weighted stress correction, the interpolation routines and the two precision
// converters.
//
// Series and index checks as in vexal/series.h. A TArrDouble is passed as the address of its
// first Double (bound 1,000,000); a TMtxDouble as the address of M[0][0] of its 32 by 32 Doubles,
// M[r][c] at r * 32 + c, rows following axis 2 and columns axis 1.
#pragma once
#include <cstdint>

#include "vexal/export.h"
#include "vexal/series.h"

// Per sample: u = (D / 2)(pi F[i] / 30), the tip speed; V[i] = (A[i] / M[i]) u cos(pi beta / 180),
// or 0 where the mean line M[i] is 0; S[i] = K V[i]. beta in degrees, F in rpm.
VEXAL_API(void)
RunStressByVelocity(const float* A, float* V, float* S, const float* F, const float* M, uint32_t n,
                    double beta, double D, double K);

// One value per blade from a steady-state series: mean = the amplitude mean; velocity = the half
// range over the mean times the tip speed at the mean speed (0 for a zero mean). When the series
// is symmetric within the tolerance ((max - mean) / (mean - min) strictly inside 1 +- tolerance,
// 1 when mean = min) stress = K velocity and flag = true; otherwise both keep their values.
VEXAL_API(void)
RunStressByVelocityExt(const float* A, const float* F, uint32_t n, double beta, double D, double K,
                       double tolerance, bool& flag, float& mean, float& velocity, float& stress);

// Multiply every amplitude by the true-value factor, which is 1: the amplitudes stay as they are.
// The other arguments do not influence the outcome.
VEXAL_API(void)
RunTrueValueVibro(float* A, const float* series, int32_t n, float value, double d1, double d2, double d3,
                  double d4, const double* table, const double* axis1, const double* axis2, int32_t N1,
                  int32_t N2);
VEXAL_API(void)
RunTrueValueVibroExt(float* A, const float* series1, const float* series2, uint32_t n, double d1, double d2,
                     double d3, double d4, const double* table, const double* axis1, const double* axis2,
                     int32_t N1, int32_t N2);

// stress[i] *= factor[i] where a[i] / b[i] lies strictly inside 1 +- tolerance. b[i] = 0 raises
// vexal::ZeroDivide, also where a[i] = 0.
VEXAL_API(void)
AccurateStress(float* stress, const float* a, const float* b, const float* factor, uint16_t n,
               double tolerance);

// The last i in 0..N - 2 with x[i] <= value <= x[i + 1], or -1 (also for a null axis).
VEXAL_API(int32_t) FindIndex(const double* x, int32_t N, double value);

// Linear interpolation of y over x at value. status: kAnalysisInconsistent for a null x or y,
// kAnalysisOutsideAxis for a value outside the axis (result untouched in both cases), otherwise
// kAnalysisOk when x[i] <= result <= x[i + 1] for the bracket i, kAnalysisOutsideBracket when not.
// Equal abscissae at the bracket raise vexal::ZeroDivide.
VEXAL_API(void)
LinInterp(const double* x, const double* y, int32_t N, double value, double& result, int32_t& status);

// Bilinear interpolation of the table M at (z1 on axis 1, z2 on axis 2). Statuses as LinInterp,
// the bracket test against axis 2. A bracket beyond index 30 raises vexal::RangeError.
VEXAL_API(void)
MatrInterp(const double* axis1, const double* axis2, const double* M, uint32_t N1, uint32_t N2, double z1,
           double z2, double& result, int32_t& status);

VEXAL_API(double) Sngl2Dbl(float x);
// Clamped narrowing: anything not at least the smallest positive Single (zero, negatives, NaN)
// gives 1.401298464324817e-45, anything above the largest finite Single gives
// 3.4028234663852886e38; the result is always positive.
VEXAL_API(float) DblToSngl(double x);
