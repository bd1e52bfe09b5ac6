// Stress from amplitude against the tip-speed formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "vexal/vexal.h"

namespace {

using Series = std::vector<float>;
const double kPi = std::acos(-1.0);

TEST(RunStressByVelocity, RelativeAmplitudeTimesTipSpeed) {
  // D = 2 and n = 300 / pi give a tip speed of 10; beta = 60 halves the velocity.
  const float rpm = float(300 / kPi);
  const Series A = {1, 1, 4, 1}, F = {rpm, rpm, rpm, 2 * rpm}, M = {2, 0, 2, 4};
  struct Case {
    double beta;
    Series V;
  } cases[] = {{0, {5, 0, 20, 5}}, {60, {2.5f, 0, 10, 2.5f}}, {90, {0, 0, 0, 0}}};
  for (auto& k : cases) {
    Series V(5, -1), S(5, -1);
    RunStressByVelocity(A.data(), V.data(), S.data(), F.data(), M.data(), 4, k.beta, 2, 3);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_NEAR(V[i], k.V[i], 2e-6) << k.beta << " at " << i;
      EXPECT_EQ(S[i], float(3.0 * V[i])) << k.beta << " at " << i;
    }
    EXPECT_EQ(V[4], -1);
    EXPECT_EQ(S[4], -1);
  }
}

TEST(RunStressByVelocityExt, OneVelocityAndStressPerBlade) {
  const float rpm = float(300 / kPi);
  struct Case {
    const char* what;
    Series A;
    double tolerance;
    float mean, velocity;
    bool stressed;
  } cases[] = {
      // Half range 1 over mean 2 times the tip speed 10.
      {"symmetric", {1, 3, 1, 3}, 0.1, 2, 5, true},
      {"lopsided: ratio 3", {0, 0, 0, 3}, 0.5, 0.75f, 20, false},
      {"lopsided within a wide tolerance", {0, 0, 0, 3}, 2.5, 0.75f, 20, true},
      // The bounds are open on both sides.
      {"ratio exactly 1 + tolerance", {0, 0, 0, 3}, 2, 0.75f, 20, false},
      {"ratio exactly 1 - tolerance", {0, 3, 3}, 0.5, 2, 7.5, false},
      {"constant: mean = min gives ratio 1", {2, 2}, 0.01, 2, 0, true},
      {"zero mean", {-1, 1}, 0.1, 0, 0, true},
  };
  for (auto& k : cases) {
    const Series F(k.A.size(), rpm);
    bool flag = false;
    float mean = -1, velocity = -1, stress = -1;
    RunStressByVelocityExt(k.A.data(), F.data(), uint32_t(k.A.size()), 0, 2, 3, k.tolerance, flag, mean,
                           velocity, stress);
    EXPECT_EQ(mean, k.mean) << k.what;
    EXPECT_NEAR(velocity, k.velocity, 2e-5) << k.what;
    EXPECT_EQ(flag, k.stressed) << k.what;
    EXPECT_EQ(stress, k.stressed ? float(3.0 * velocity) : -1.0f) << k.what;
  }
}

TEST(TrueValue, AmplitudesStayExactlyAsTheyAre) {
  const Series before = {0.1f, -0.0f, 3.4e38f, -1e-40f, 7};
  Series A = before;
  const Series other(5, 1);
  double table[32 * 32] = {}, axis[32] = {};
  RunTrueValueVibro(A.data(), other.data(), 5, 1, 2, 3, 4, 3000, table, axis, axis, 3, 3);
  RunTrueValueVibroExt(A.data(), other.data(), other.data(), 5, 2, 3, 4, 3000, nullptr, nullptr, nullptr, 0,
                       0);
  for (size_t i = 0; i < A.size(); ++i) {
    EXPECT_EQ(A[i], before[i]) << i;
    EXPECT_EQ(std::signbit(A[i]), std::signbit(before[i])) << i;
  }
}

TEST(AccurateStress, ScalesWhereTheRatioAgrees) {
  Series S = {10, 10, 10, 10}, a = {1, 1.2f, 0.95f, 1}, b = {1, 1, 1, 1}, k = {2, 2, 2, 3};
  AccurateStress(S.data(), a.data(), b.data(), k.data(), 3, 0.1);
  EXPECT_EQ(S, (Series{20, 10, 20, 10}));
  b[1] = 0;
  EXPECT_THROW(AccurateStress(S.data(), a.data(), b.data(), k.data(), 2, 0.1), vexal::ZeroDivide);
  EXPECT_EQ(S[0], 40);  // the samples before the failure stay done
}

TEST(FindIndex, LastBracketHoldingTheValue) {
  const std::vector<double> x = {0, 1, 2};
  struct Case {
    int32_t N;
    double value;
    int32_t want;
  } cases[] = {{3, 1, 1},     {3, 0, 0},  {3, 2, 1},  {3, 0.5, 0}, {3, 2.5, -1},
               {3, -0.1, -1}, {1, 0, -1}, {0, 0, -1}, {2, 1, 0}};
  for (auto& k : cases) EXPECT_EQ(FindIndex(x.data(), k.N, k.value), k.want) << k.N << " " << k.value;
  EXPECT_EQ(FindIndex(nullptr, 3, 1), -1);
  EXPECT_EQ(FindIndex(x.data(), 3, std::numeric_limits<double>::quiet_NaN()), -1);
}

TEST(LinInterp, ValueStatusAndUntouchedResult) {
  const std::vector<double> x = {0, 10}, y100 = {0, 100}, y10 = {0, 10};
  struct Case {
    const double *x, *y;
    double value, result;
    int32_t status;
  } cases[] = {
      {x.data(), y100.data(), 5, 50, -2},  // 50 lies outside the bracket 0..10
      {x.data(), y10.data(), 5, 5, 0},    {x.data(), y10.data(), 10, 10, 0},
      {x.data(), y10.data(), 11, -7, -3}, {nullptr, y10.data(), 5, -7, -1},
      {x.data(), nullptr, 5, -7, -1},
  };
  for (auto& k : cases) {
    double result = -7;
    int32_t status = 99;
    LinInterp(k.x, k.y, 2, k.value, result, status);
    EXPECT_EQ(result, k.result) << k.value;
    EXPECT_EQ(status, k.status) << k.value;
  }
  const std::vector<double> flat = {0, 1, 1}, y = {0, 1, 2};
  double result;
  int32_t status;
  EXPECT_THROW(LinInterp(flat.data(), y.data(), 3, 1, result, status), vexal::ZeroDivide);
}

TEST(MatrInterp, BilinearOverTheTable) {
  // Rows follow axis 2, columns axis 1; values chosen to lie inside axis 2's brackets or not.
  std::vector<double> m(32 * 32, 0);
  const std::vector<double> x1 = {0, 1, 2}, x2 = {10, 20, 30};
  const double rows[3][3] = {{11, 12, 13}, {15, 16, 17}, {19, 40, 45}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r * 32 + c] = rows[r][c];
  struct Case {
    double z1, z2, result;
    int32_t status;
  } cases[] = {
      {1, 10, 12, 0},                           // a node
      {1, 20, 16, -2},                          // a node whose value lies below axis 2's bracket 20..30
      {0.5, 15, (11 + 12 + 15 + 16) / 4.0, 0},  // a cell centre
      {1.5, 25, (16 + 17 + 40 + 45) / 4.0, 0},
      {0, 10, 11, 0},
      {3, 15, -7, -3},
      {0.5, 31, -7, -3},
  };
  for (auto& k : cases) {
    double result = -7;
    int32_t status = 99;
    MatrInterp(x1.data(), x2.data(), m.data(), 3, 3, k.z1, k.z2, result, status);
    EXPECT_DOUBLE_EQ(result, k.result) << k.z1 << " " << k.z2;
    EXPECT_EQ(status, k.status) << k.z1 << " " << k.z2;
  }
  double result = -7;
  int32_t status = 99;
  MatrInterp(x1.data(), nullptr, m.data(), 3, 3, 1, 20, result, status);
  EXPECT_EQ(status, -1);
  MatrInterp(x1.data(), x2.data(), nullptr, 3, 3, 1, 20, result, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(result, -7);

  // Brackets beyond index 30 read outside the 32 by 32 table.
  std::vector<double> wide(33);
  for (int i = 0; i < 33; ++i) wide[i] = i;
  EXPECT_THROW(MatrInterp(wide.data(), x2.data(), m.data(), 33, 3, 31.5, 15, result, status),
               vexal::RangeError);
  EXPECT_THROW(MatrInterp(x1.data(), wide.data(), m.data(), 3, 33, 0.5, 31.5, result, status),
               vexal::RangeError);
  MatrInterp(wide.data(), x2.data(), m.data(), 33, 3, 30.5, 15, result, status);  // last bracket that fits
  EXPECT_EQ(status, -2);
}

TEST(PrecisionConverters, ClampedNarrowingAndWidening) {
  const float tiny = 1.401298464324817e-45f, big = 3.4028234663852886e38f;
  struct Case {
    double in;
    float want;
  } cases[] = {
      {-5, tiny},
      {0, tiny},
      {-0.0, tiny},
      {std::numeric_limits<double>::quiet_NaN(), tiny},
      {1e-46, tiny},
      {1e40, big},
      {3.4028235e38, big},
      {std::numeric_limits<double>::infinity(), big},
      {1.5, 1.5f},
      {0.1, 0.1f},
      {3e-45, 2.802596928649634e-45f},
  };
  for (auto& k : cases) EXPECT_EQ(DblToSngl(k.in), k.want) << k.in;
  EXPECT_EQ(Sngl2Dbl(0.1f), double(0.1f));
}

}  // namespace
