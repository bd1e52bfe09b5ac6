// The half-power figures of resonance curves: against the response of a damped single mode and
// a curve whose crossings are known by hand, and on curves that have no width to give.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vexal/vexal.h"

namespace {

using Samples = std::vector<float>;

// What a pair's tip sensor sees of a single mode of natural speed n0 and damping ratio z when the
// curve peaks at the resonance: the quadrature part of the steady response, the blade seen at the
// same phase of its synchronous vibration every revolution.
Samples quadrature(const Samples& rpm, double n0, double z) {
  Samples a;
  for (float n : rpm) {
    const double r = n / n0;
    a.push_back(float(2 * z * r / ((1 - r * r) * (1 - r * r) + 4 * z * z * r * r)));
  }
  return a;
}

Samples sweep(double from, double to, int n) {
  Samples v;
  for (int i = 0; i < n; ++i) v.push_back(float(from + (to - from) * i / (n - 1)));
  return v;
}

TEST(ResonanceWidth, DampingOfTheModeATipSensorSees) {
  const double k = std::sqrt(std::sqrt(2.0) - 1);
  for (double z : {0.003, 0.01, 0.03})
    for (bool down : {false, true}) {
      const Samples rpm = down ? sweep(4500, 3500, 20001) : sweep(3500, 4500, 20001);
      const Samples a = quadrature(rpm, 4000, z);
      const vexal::HalfPower h = vexal::ResonanceWidth(a.data(), rpm.data(), uint32_t(a.size()));
      // It peaks at n0 (to z^2) and falls to peak / sqrt(2) at a detuning of k z either side, where
      // the amplitude would fall there at z: the damping is the mode's, not 0.64 of it.
      EXPECT_NEAR(h.peak_rpm, 4000, 4000 * 2 * z * z) << z << " " << down;
      EXPECT_NEAR(h.width_rpm, 2 * k * z * 4000, 0.01 * 2 * k * z * 4000) << z << " " << down;
      EXPECT_NEAR(h.damping, z, 0.01 * z) << z << " " << down;
      EXPECT_FLOAT_EQ(h.peak, *std::max_element(a.begin(), a.end()));
    }
}

TEST(ResonanceWidth, CrossingsBetweenTheSamplesAroundThem) {
  // A triangle of height 10 at 1,000 rpm, 10 rpm a sample: the curve crosses 10 / sqrt(2) 2.929
  // samples either side of the top.
  Samples c, rpm;
  for (int i = 0; i <= 20; ++i) c.push_back(float(10 - std::abs(i - 10))), rpm.push_back(float(900 + 10 * i));
  vexal::HalfPower h = vexal::ResonanceWidth(c.data(), rpm.data(), 21);
  EXPECT_DOUBLE_EQ(h.peak, 10);
  EXPECT_DOUBLE_EQ(h.peak_rpm, 1000);
  EXPECT_NEAR(h.width_rpm, 2 * 10 * (10 - 10 / std::sqrt(2.0)), 1e-4);
  EXPECT_NEAR(h.damping, h.width_rpm / 2000 / std::sqrt(std::sqrt(2.0) - 1), 1e-12);

  const Samples flat = {0, 2, 2, 2, 2, 0};
  const Samples at = {1, 2, 3, 4, 5, 6};
  h = vexal::ResonanceWidth(flat.data(), at.data(), 6);
  EXPECT_DOUBLE_EQ(h.peak_rpm, 2);  // the first of equal tops
  EXPECT_NEAR(h.width_rpm, 5.292893 - 1.707107, 1e-5);
}

TEST(ResonanceWidth, CurvesWithoutAWidth) {
  const double nan = std::nan("");
  struct Case {
    const char* what;
    Samples curve;
    double peak, peak_rpm;
  } cases[] = {
      {"empty", {}, nan, nan},
      {"no positive value", {0, -1, 0, -2}, nan, nan},
      {"only not-a-number", {nan, nan, nan, nan}, nan, nan},
      {"still rising at the end", {0, 1, 2, 3}, 3, 4},
      {"above half power at the start", {3, 2.5, 1, 0}, 3, 1},
      {"not-a-number beside a peak", {0, float(nan), 5, 1}, 5, 3},
  };
  const Samples rpm = {1, 2, 3, 4};
  for (const Case& k : cases) {
    const vexal::HalfPower h = vexal::ResonanceWidth(k.curve.data(), rpm.data(), uint32_t(k.curve.size()));
    EXPECT_TRUE(std::isnan(h.width_rpm) && std::isnan(h.damping)) << k.what;
    if (std::isnan(k.peak)) {
      EXPECT_TRUE(std::isnan(h.peak) && std::isnan(h.peak_rpm)) << k.what;
    } else {
      EXPECT_EQ(h.peak, k.peak) << k.what;
      EXPECT_EQ(h.peak_rpm, k.peak_rpm) << k.what;
    }
  }
  const float one = 1;
  EXPECT_THROW(vexal::ResonanceWidth(nullptr, &one, 1), vexal::RangeError);
  EXPECT_THROW(vexal::ResonanceWidth(&one, nullptr, 1), vexal::RangeError);
}

}  // namespace
