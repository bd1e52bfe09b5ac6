// The shrouded stage's method on synthetic blade motion.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "shroud_fixture.h"

namespace {

using vexal::shroud::kMaxSingle;
using vexal::test::grid;
using vexal::test::plane_table;
using vexal::test::set_table;
using vexal::test::ShroudTest;

constexpr double kPi = std::numbers::pi;

void accumulate(int32_t b, const std::vector<int32_t>& counts, const std::vector<float>& x,
                const std::vector<float>& absc) {
  accumulateI(counts.data(), int32_t(counts.size()) - 1, b, x.data(), int32_t(x.size()) - 1, absc.data(),
              int32_t(absc.size()) - 1);
}

TEST_F(ShroudTest, AccumulateReducesEachPair) {
  SetBladesPairs(3, 2);
  set_table(plane_table(1, 2, 0), true);  // Xcur = r + 2 * dSnom
  const float arc[] = {1.5f, 8, 0}, ang[] = {0, 0, 0};
  SetAngularArcDim(ang, 2, arc, 2);
  TBladePairArr nom = {{0, 0, 0}, {0.5f, 1, 0}}, xnom = {{0, 0, 0}, {1, 2, 0.25f}};
  SetOldData(nom, xnom);

  // Unequal counts: each pair's readings follow the previous pair's; the last pair has none.
  accumulate(1, {2, 3, 0}, {1, 3, 5, 9, 10}, {0.5f, 1, 2});
  auto& s = st();
  EXPECT_EQ(s.Savcur[1], (std::vector<float>{2, 8, 0}));
  EXPECT_EQ(s.Smin[1], (std::vector<float>{1, 5, kMaxSingle}));
  EXPECT_EQ(s.Smax[1], (std::vector<float>{3, 10, -kMaxSingle}));
  EXPECT_EQ(s.STavcur[1], (std::vector<float>{1.5f, 7, 0}));
  EXPECT_EQ(s.dSnom[1], (std::vector<float>{0, 1, 0}));
  const float xcur[] = {0.5f, 3, 2};
  for (int p = 0; p < 3; ++p) {
    EXPECT_NEAR(s.Xcur[1][p], xcur[p], 1e-5) << p;
    EXPECT_NEAR(s.dX[1][p], xcur[p] - xnom[1][p], 1e-5) << p;
  }
  EXPECT_EQ(s.Savcur[0], (std::vector<float>{0, 0, 0}));  // other blades untouched

  // Equal counts: the plain stride layout.
  accumulate(0, {2, 2, 2}, {1, 3, 5, 9, 0, 4}, {0, 0, 0});
  EXPECT_EQ(s.Savcur[0], (std::vector<float>{2, 7, 2}));
  EXPECT_EQ(s.Smin[0], (std::vector<float>{1, 5, 0}));
  EXPECT_EQ(s.Smax[0], (std::vector<float>{3, 9, 4}));
}

TEST_F(ShroudTest, AccumulateRangeErrors) {
  SetBladesPairs(2, 2);
  set_table(plane_table(1, 0, 0), true);
  EXPECT_THROW(accumulate(2, {1, 1}, {1, 1}, {0, 0}), vexal::RangeError);
  EXPECT_THROW(accumulate(-1, {1, 1}, {1, 1}, {0, 0}), vexal::RangeError);
  EXPECT_THROW(accumulate(0, {1}, {1, 1}, {0, 0}), vexal::RangeError);
  EXPECT_THROW(accumulate(0, {1, 2}, {1, 1}, {0, 0}), vexal::RangeError);
  EXPECT_THROW(accumulate(0, {1, 1}, {1, 1}, {0}), vexal::RangeError);
  set_table({}, true);
  EXPECT_THROW(accumulate(0, {1, 1}, {1, 1}, {0, 0}), vexal::RangeError);  // no table to look up
}

struct Quench {
  std::vector<int32_t> list = std::vector<int32_t>(8, -1), strongest = std::vector<int32_t>(8, -1);
  std::vector<int32_t> spare = std::vector<int32_t>(8);
  ArrBool flags = {true, true, true, true};
  int32_t listed = -1, unused = 0;
  TBladePairArr out;

  int32_t run(const std::vector<float>& absc, int list_high = 7, int strongest_high = 7) {
    return GetQuenchOsc(out, flags, false, false, false, listed, unused, list.data(), list_high, spare.data(),
                        7, strongest.data(), strongest_high, spare.data(), 7, absc.data(),
                        int32_t(absc.size()) - 1);
  }
};

TEST_F(ShroudTest, QuenchFlagsSymmetricSwingsAndScalesThroughDT) {
  SetBladesPairs(2, 1);
  set_table(plane_table(1, 0, 0), true);
  set_table(plane_table(0, 0, 0), false);  // a scale of 0 counts as 1
  SetThresholds(0, 0, 0, 0, 0.1f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  accumulate(0, {3, 3}, {1, 2, 3, 1, 1, 4}, {0, 0});
  Quench q;
  q.out = grid(1, 2, -9);
  EXPECT_EQ(q.run({1, 2}), 0);
  EXPECT_TRUE(q.flags[0]);                // +1 / -1
  EXPECT_FALSE(q.flags[1]);               // +2 / -1
  EXPECT_TRUE(q.flags[2] && q.flags[3]);  // beyond the pairs: untouched
  EXPECT_EQ(st().dSmax[0], (std::vector<float>{1, 2}));
  EXPECT_EQ(st().dSmin[0], (std::vector<float>{-1, -1}));
  EXPECT_EQ(q.out, (TBladePairArr{{1, 1.5f}}));
  EXPECT_EQ(st().Aqumax[0], 1.5f);
  EXPECT_EQ(st().Aqumin[0], 1.0f);
  EXPECT_EQ(q.strongest[0], 1);
  EXPECT_EQ(q.listed, 0);

  set_table(plane_table(0, 0, 3), false);  // a scale of 3 triples the half range
  q.run({1, 2});
  EXPECT_NEAR(q.out[0][0], 3, 1e-5);
  EXPECT_NEAR(q.out[0][1], 4.5, 1e-5);
}

TEST_F(ShroudTest, QuenchSymmetryBoundsAreOpen) {
  SetBladesPairs(2, 1);
  set_table(plane_table(1, 0, 0), true);
  set_table(plane_table(0, 0, 1), false);
  SetThresholds(0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  // Swings +1/-2 and +3/-2 about the mean: ratios of exactly 1 - g1 and 1 + g1.
  accumulate(0, {3, 3}, {0, 3, 3, 0, 1, 5}, {0, 0});
  Quench q;
  q.out = grid(1, 2);
  q.run({0, 0});
  EXPECT_FALSE(q.flags[0]);
  EXPECT_FALSE(q.flags[1]);
}

TEST_F(ShroudTest, QuenchListsTheBladesThatStandOut) {
  SetBladesPairs(2, 4);
  set_table(plane_table(1, 0, 0), true);
  set_table(plane_table(0, 0, 1), false);
  // ksigma 1, sigmaqutol 1, g2 0.5, g3 0.5. Amplitudes per blade (half ranges): strong, strong with
  // its peak on pair 1, weak (below sigmaqutol), strong on one pair only.
  SetThresholds(0, 0, 0, 0, 0.1f, 0.5f, 0.5f, 0, 0, 0, 0, 0, 1, 1, 0);
  const float half[4][2] = {{2, 2}, {1.8f, 2}, {0.2f, 0.2f}, {2, 0.2f}};
  for (int b = 0; b < 4; ++b)
    accumulate(b, {2, 2}, {5 - half[b][0], 5 + half[b][0], 5 - half[b][1], 5 + half[b][1]}, {0, 0});
  Quench q;
  q.out = grid(4, 2);
  q.run({0, 0});
  EXPECT_EQ(q.listed, 2);
  EXPECT_EQ(q.list[0], 1);
  EXPECT_EQ(q.list[1], 2);
  EXPECT_EQ(q.list[2], -1);
  EXPECT_EQ(q.strongest[0], 0);
  EXPECT_EQ(q.strongest[1], 1);
  EXPECT_EQ(q.strongest[3], 0);
  for (int b = 0; b < 4; ++b)
    for (int p = 0; p < 2; ++p) EXPECT_NEAR(q.out[b][p], half[b][p], 1e-6);

  // Too few blades reach a g3 share of the strongest: nobody is listed.
  SetThresholds(0, 0, 0, 0, 0.1f, 0.5f, 20, 0, 0, 0, 0, 0, 1, 1, 0);
  q.run({0, 0});
  EXPECT_EQ(q.listed, 0);

  SetThresholds(0, 0, 0, 0, 0.1f, 0.5f, 0.5f, 0, 0, 0, 0, 0, 1, 1, 0);
  EXPECT_THROW(q.run({0, 0}, 0), vexal::RangeError);     // list shorter than the listed blades
  EXPECT_THROW(q.run({0, 0}, 7, 2), vexal::RangeError);  // strongest pairs shorter than the blades
  EXPECT_THROW(q.run({0}), vexal::RangeError);
}

// A strong blade is listed when more than a fifth of the blades lie a g3 share below it: one
// weak blade of five is a fifth exactly, two are more.
TEST_F(ShroudTest, QuenchListsWhenMoreThanAFifthAreAlike) {
  SetBladesPairs(2, 5);
  set_table(plane_table(1, 0, 0), true);
  set_table(plane_table(0, 0, 1), false);
  SetThresholds(0, 0, 0, 0, 0.1f, 0.5f, 5, 0, 0, 0, 0, 0, 1, 1, 0);  // g3 5
  for (int weak : {1, 2}) {
    for (int b = 0; b < 5; ++b) {
      const float half = b < weak ? 0.2f : 2;  // a strong blade is 10 times a weak one
      accumulate(b, {2, 2}, {5 - half, 5 + half, 5 - half, 5 + half}, {0, 0});
    }
    Quench q;
    q.out = grid(5, 2);
    q.run({0, 0});
    EXPECT_EQ(q.listed, weak == 1 ? 0 : 3) << weak;
  }
}

TEST_F(ShroudTest, QuenchFailures) {
  SetBladesPairs(5, 1);
  set_table(plane_table(0, 0, 1), false);
  Quench q;
  q.out = grid(1, 5);
  EXPECT_THROW(q.run({0, 0, 0, 0, 0}), vexal::RangeError);  // the flags hold four pairs
  EXPECT_FALSE(q.flags[3]);

  // A blade without oscillation that still passes the sigma test divides by its zero peak.
  SetBladesPairs(2, 1);
  SetThresholds(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, -1, 0);
  st().Smax = st().Smin = st().Savcur = grid(1, 2, 3);
  q.out = grid(1, 2);
  EXPECT_THROW(q.run({0, 0}), vexal::InvalidOp);
}

TEST_F(ShroudTest, FinishRelativeToTheBladeMean) {
  SetBladesPairs(2, 2);
  st().dX = {{1, 10}, {3, -4}};
  EXPECT_EQ(Finish(), 0);
  EXPECT_EQ(st().dXav, (std::vector<float>{2, 3}));
  EXPECT_EQ(st().Ast, (TBladePairArr{{-1, 7}, {1, -7}}));
  SetBladesPairs(2, 0);
  EXPECT_THROW(Finish(), vexal::InvalidOp);
}

TEST_F(ShroudTest, CoeffExactForThreePairs) {
  SetBladesPairs(3, 2);
  const float ang[] = {0, float(2 * kPi / 3), float(4 * kPi / 3)};
  SetAngularArcDim(ang, 2, ang, 2);
  for (int i = 0; i < 3; ++i) st().dX[1][i] = float(1 + std::cos(ang[i]));
  float a0 = -9, ac = -9, as = -9;
  EXPECT_NEAR(GetCoeff(1, 1, a0, ac, as), 1, 1e-5);
  EXPECT_NEAR(a0, 1, 1e-5);
  EXPECT_NEAR(ac, 1, 1e-5);
  EXPECT_NEAR(as, 0, 1e-5);

  // Second order over 0, pi/3, 2pi/3: the same three phases.
  const float half[] = {0, float(kPi / 3), float(2 * kPi / 3)};
  SetAngularArcDim(half, 2, half, 2);
  for (int i = 0; i < 3; ++i) st().dX[0][i] = float(0.5 - 2 * std::sin(2 * half[i]));
  EXPECT_NEAR(GetCoeff(0, 2, a0, ac, as), 2, 1e-5);
  EXPECT_NEAR(a0, 0.5, 1e-5);
  EXPECT_NEAR(ac, 0, 1e-5);
  EXPECT_NEAR(as, -2, 1e-5);

  const float same[] = {1, 1, 1};
  SetAngularArcDim(same, 2, same, 2);
  EXPECT_EQ(GetCoeff(1, 1, a0, ac, as), 0);
  EXPECT_EQ(a0, 0);
  EXPECT_EQ(ac, 0);
  EXPECT_EQ(as, 0);
  EXPECT_THROW(GetCoeff(2, 1, a0, ac, as), vexal::RangeError);
}

TEST_F(ShroudTest, CoeffLeastSquaresForOtherPairCounts) {
  SetBladesPairs(5, 1);
  const float ang[] = {0, 1.2f, 2.5f, 3.9f, 5.1f};
  SetAngularArcDim(ang, 4, ang, 4);
  for (int i = 0; i < 5; ++i) st().dX[0][i] = float(2 + 0.5 * std::cos(ang[i]) + 0.25 * std::sin(ang[i]));
  float a0 = 0, ac = 0, as = 0;
  EXPECT_NEAR(GetCoeff(0, 1, a0, ac, as), std::sqrt(0.3125), 1e-4);
  EXPECT_NEAR(a0, 2, 1e-4);
  EXPECT_NEAR(ac, 0.5, 1e-4);
  EXPECT_NEAR(as, 0.25, 1e-4);

  // Singular normal equations leave the outputs as they were.
  const float same[] = {1, 1, 1, 1, 1};
  SetAngularArcDim(same, 4, same, 4);
  a0 = 7, ac = 3, as = 4;
  EXPECT_EQ(GetCoeff(0, 1, a0, ac, as), 5);
  EXPECT_EQ(a0, 7);
}

TEST_F(ShroudTest, SituationFlags) {
  // f1 1, f2 2, f3 5, f4 10. A quiet blade has Ast (-0.5, -0.25): ratio 0.5 and below f1.
  SetThresholds(1, 2, 5, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const std::vector<float> quiet = {-0.5f, -0.25f};
  struct Case {
    const char* what;
    TBladePairArr ast;
    int32_t s1, s2, s3, s4, n;
  } cases[] = {
      {"all quiet", {quiet, quiet, quiet}, 0, 0, 0, 0, 0},
      {"above f1 only", {quiet, {3, 2}, quiet}, -1, 0, 0, 0, 0},
      {"one blade over f2", {quiet, {3, 0.75f}, quiet}, -1, -1, 0, 0, 2},
      {"one blade over f3", {quiet, quiet, {3, 0.5f}}, -1, 0, -1, 0, 3},
      {"one blade exactly at f3", {quiet, quiet, {2.5f, 0.5f}}, -1, -1, 0, 0, 3},
      {"two blades over f3", {{3, 0.5f}, quiet, {3, 0.5f}}, -1, -1, 0, 0, 3},
      {"one blade over f4", {{6, 0.5f}, quiet, quiet}, -1, 0, -1, -1, 1},
  };
  for (auto& c : cases) {
    SetBladesPairs(2, 3);
    st().Ast = c.ast;
    int32_t s1 = 7, s2 = 7, s3 = 7, s4 = 7, n = 7;
    EXPECT_EQ(GetSituation(s1, s2, s3, s4, n), 0);
    EXPECT_EQ(s1, c.s1) << c.what;
    EXPECT_EQ(s2, c.s2) << c.what;
    EXPECT_EQ(s3, c.s3) << c.what;
    EXPECT_EQ(s4, c.s4) << c.what;
    EXPECT_EQ(n, c.n) << c.what;
  }
  st().Ast = {quiet, {3, 0}, quiet};
  int32_t s1, s2, s3, s4, n;
  EXPECT_THROW(GetSituation(s1, s2, s3, s4, n), vexal::ZeroDivide);
}

// A shroud of four blades on three pairs, blade 2 displaced by 1 + cos(phi) / 2 over the pairs
// and oscillating four times as strongly as the others.
TEST_F(ShroudTest, EndToEnd) {
  const int np = 3, nb = 4;
  SetBladesPairs(np, nb);
  const float ang[] = {0, float(2 * kPi / 3), float(4 * kPi / 3)}, arc[] = {10, 10, 10};
  SetAngularArcDim(ang, 2, arc, 2);
  set_table(plane_table(0.5f, 2, 0), true);  // displacement = r / 2 + 2 * |reading - arc|
  set_table(plane_table(0, 0, 1), false);
  // f1 0.5, f2 2, f3 3, f4 10, g1 0.1, g2 0.5, g3 0.5, ksigma 1, sigmaqutol 1.
  SetThresholds(0.5f, 2, 3, 10, 0.1f, 0.5f, 0.5f, 0, 0, 0, 0, 0, 1, 1, 0);
  const std::vector<float> absc = {1, 2, 3};
  auto nom = grid(nb, np), xnom = grid(nb, np);
  for (auto& row : xnom)
    for (int p = 0; p < np; ++p) row[p] = 0.5f * absc[p] + 2;
  EXPECT_EQ(SetOldData(nom, xnom), 9);

  const float shift[] = {1, 0.25f, 0.25f};
  for (int b = 0; b < nb; ++b) {
    const float w = b == 2 ? 2 : 0.5f;
    std::vector<float> x;
    for (int p = 0; p < np; ++p) {
      const float m = 11 + (b == 2 ? shift[p] : 0);
      x.insert(x.end(), {m - w, m, m + w});
    }
    accumulate(b, {3, 3, 3}, x, absc);
  }
  Quench q;
  q.out = grid(nb, np);
  q.run(absc);
  EXPECT_TRUE(q.flags[0] && q.flags[1] && q.flags[2]);
  EXPECT_TRUE(q.flags[3]);  // not a pair: left alone
  EXPECT_EQ(q.listed, 1);
  EXPECT_EQ(q.list[0], 3);
  EXPECT_EQ(Finish(), 0);

  auto dx = grid(nb, np), ast = grid(nb, np);
  GetdX(dx);
  GetAst(ast);
  float xav[np];
  GetdXav(xav, np - 1);
  for (int p = 0; p < np; ++p) {
    EXPECT_NEAR(xav[p], shift[p] / 2, 1e-4) << p;
    for (int b = 0; b < nb; ++b) {
      EXPECT_NEAR(q.out[b][p], b == 2 ? 2 : 0.5, 1e-5);
      EXPECT_NEAR(dx[b][p], b == 2 ? 2 * shift[p] : 0, 1e-4) << b << "," << p;
      EXPECT_NEAR(ast[b][p], b == 2 ? 1.5 * shift[p] : -shift[p] / 2, 1e-4) << b << "," << p;
    }
  }

  float a0, ac, as = 0;
  EXPECT_NEAR(GetCoeff(2, 1, a0, ac, as), 1, 1e-4);
  EXPECT_NEAR(a0, 1, 1e-4);
  EXPECT_NEAR(ac, 1, 1e-4);
  EXPECT_NEAR(as, 0, 1e-4);

  int32_t s1, s2, s3, s4, n;
  GetSituation(s1, s2, s3, s4, n);
  EXPECT_EQ(s1, -1);
  EXPECT_EQ(s2, 0);
  EXPECT_EQ(s3, -1);  // blade 3 alone: ratio 4 beyond f3
  EXPECT_EQ(s4, 0);
  EXPECT_EQ(n, 3);
}

}  // namespace
